#include "support/CommandHarness.h"
#include "support/SampleFindings.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace orbitledge;
using namespace orbitledge::testing;
using namespace Qt::StringLiterals;

class DoctorCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shouldSucceedWhereNothingNeededIsMissing()
    {
        CommandHarness harness;
        harness.findings = goodFindings();
        harness.findings.portal.presence = findings::Presence::Absent;
        QCOMPARE(harness.run({"doctor"}), ExitCode::Success);
        QVERIFY(harness.output.startsWith("Orbitledge "));
        QVERIFY(harness.output.endsWith("\n\nEverything that Orbitledge needs is there.\n"));
        QVERIFY(harness.output.contains("\nmissing  Portal "));
        QCOMPARE(harness.errors, ""_ba);
    }

    void shouldFailWhereSomethingNeededIsMissing()
    {
        CommandHarness harness;
        harness.findings = goodFindings();
        harness.findings.keyring.presence = findings::Presence::Absent;
        harness.findings.hasOpener = false;
        QCOMPARE(harness.run({"doctor"}), ExitCode::Failure);
        QVERIFY(harness.output.endsWith("\n\nWhat Orbitledge needs is not all there: Keyring, Browser.\n"));
        QCOMPARE(harness.errors, ""_ba);
    }

    void shouldWriteJsonForPrograms()
    {
        CommandHarness harness;
        harness.findings = goodFindings();
        QCOMPARE(harness.run({"doctor", "--json"}), ExitCode::Success);
        QCOMPARE(harness.output.count('\n'), 1);
        QJsonObject object = QJsonDocument::fromJson(harness.output).object();
        QCOMPARE(object[u"healthy"_s].toBool(), true);
        QCOMPARE(object[u"keyring"_s][u"state"_s].toString(), u"unlocked"_s);
        harness.findings.bus = findings::Bus::Mute;
        QCOMPARE(harness.run({"doctor", "--json"}), ExitCode::Failure);
        object = QJsonDocument::fromJson(harness.output).object();
        QCOMPARE(object[u"healthy"_s].toBool(), false);
    }

    void shouldTellWhatItKnowsByItself()
    {
        CommandHarness harness;
        harness.findings = goodFindings();
        harness.variables = {{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_GB.UTF-8"}};
        QCOMPARE(harness.run({"doctor", "--json"}), ExitCode::Success);
        const QJsonObject object = QJsonDocument::fromJson(harness.output).object();
        QCOMPARE(object[u"region"_s][u"dates"_s].toString(), u"de_DE"_s);
        QCOMPARE(object[u"region"_s][u"money"_s].toString(), u"en_GB"_s);
        QCOMPARE(object[u"region"_s][u"timeZone"_s].toString(), u"UTC"_s);
        QVERIFY(!object[u"libraries"_s][u"icu"_s].toString().isEmpty());
        QCOMPARE(object[u"service"_s][u"state"_s].toString(), u"built-in"_s);
    }

    void shouldTellWhereTheServiceIsButNotItsAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("state");
        QTest::addColumn<ExitCode>("exitCode");
        QTest::newRow("accepted") << "https://example.org/"_ba << u"environment"_s << ExitCode::Success;
        QTest::newRow("with a password")
            << "https://me:hunter2@example.org/"_ba << u"refused"_s << ExitCode::Failure;
    }
    void shouldTellWhereTheServiceIsButNotItsAddress()
    {
        QFETCH(const QByteArray, address);
        QFETCH(const QString, state);
        QFETCH(const ExitCode, exitCode);
        CommandHarness harness;
        harness.findings = goodFindings();
        harness.variables.insert("ORBITLEDGE_API_URL", address);
        QCOMPARE(harness.run({"doctor", "--json"}), exitCode);
        const QJsonObject object = QJsonDocument::fromJson(harness.output).object();
        QCOMPARE(object[u"service"_s][u"state"_s].toString(), state);
        QVERIFY(!harness.output.contains("hunter2") && !harness.output.contains("example.org"));
    }

    void shouldFailWhereNothingCanBeWritten()
    {
        CommandHarness harness;
        harness.findings = goodFindings();
        harness.environment.writeOutput = [](const QByteArray &) { return false; };
        QCOMPARE(harness.run({"doctor"}), ExitCode::Failure);
        QCOMPARE(harness.errors, "orbitledge: The output could not be written\n"_ba);
    }

    void shouldExplainItself()
    {
        CommandHarness harness;
        QCOMPARE(harness.run({"doctor", "--help"}), ExitCode::Success);
        QVERIFY(harness.output.startsWith("Usage: orbitledge doctor "));
        QCOMPARE(harness.run({"--help"}), ExitCode::Success);
        QVERIFY(harness.output.contains("\n  doctor "));
    }

    void shouldRefuseArguments_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("errors");
        QTest::newRow("an option") << "--now"_ba
                                   << "orbitledge: doctor: the option \"--now\" is not known\n"_ba;
        QTest::newRow("a word") << "keyring"_ba << "orbitledge: doctor: \"keyring\" was not expected\n"_ba;
    }
    void shouldRefuseArguments()
    {
        QFETCH(const QByteArray, argument);
        QFETCH(const QByteArray, errors);
        CommandHarness harness;
        QCOMPARE(harness.run({"doctor", "--json", argument}), ExitCode::Usage);
        QCOMPARE(harness.errors, errors);
        QCOMPARE(harness.output, ""_ba);
    }
};

ORBITLEDGE_TEST_MAIN(DoctorCommandTest)
#include "DoctorCommandTest.moc"
