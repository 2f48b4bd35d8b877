#include "service/ServiceAddresses.h"

#include "support/TestMain.h"

#include <QHash>

using namespace orbitledge;
using namespace Qt::StringLiterals;

class ServiceAddressesTest : public QObject {
    Q_OBJECT

private:
    static auto from(const QHash<QByteArray, QByteArray> &variables)
    {
        return ServiceAddresses::fromEnvironment(
            [&variables](const char *name) { return variables.value(name); });
    }

private Q_SLOTS:
    void shouldTakeWhatWasBuiltIn()
    {
        const auto addresses = from({});
        QVERIFY(addresses);
        QCOMPARE(addresses->api.scheme(), u"https"_s);
        QVERIFY(addresses->api.host().endsWith(u"orbitledge.example"));
        QVERIFY(addresses->web.host().endsWith(u"orbitledge.example"));
        QVERIFY(addresses->releases.host().endsWith(u"orbitledge.example"));
    }

    void shouldTakeTheEnvironmentsInstead()
    {
        const auto addresses = from({{"ORBITLEDGE_API_URL", "http://127.0.0.1:8080/"},
            {"ORBITLEDGE_WEB_URL", "https://example.com/app"}});
        QVERIFY(addresses);
        QCOMPARE(addresses->api, QUrl(u"http://127.0.0.1:8080/"_s));
        QCOMPARE(addresses->web, QUrl(u"https://example.com/app"_s));
    }

    void shouldNameTheVariableThatIsWrong()
    {
        const auto api = from({{"ORBITLEDGE_API_URL", "ftp://example.com/"}});
        QVERIFY(!api);
        QVERIFY(api.error().startsWith(u"ORBITLEDGE_API_URL must begin with https://"));
        const auto web = from({{"ORBITLEDGE_WEB_URL", "http://example.com/"}});
        QVERIFY(!web);
        QVERIFY(web.error().startsWith(u"ORBITLEDGE_WEB_URL must begin with https://"));
    }

    void shouldAccept_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text :
            {"https://example.com", "https://example.com:8443/api", "HTTPS://EXAMPLE.COM/",
                "http://localhost:80", "http://LOCALHOST/", "http://demo.localhost:3000/",
                "http://127.0.0.1:1/", "http://127.255.0.9/", "http://[::1]:8080/", "https://192.168.1.2/"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void shouldAccept()
    {
        QFETCH(QString, text);
        QVERIFY(serviceAddress(u"It"_s, text));
    }

    void shouldRefuse_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"http://example.com/", "http://192.168.1.2/",
                 "http://127.0.0.1.example.com/", "http://localhost.example.com/", "http://notlocalhost/",
                 "http://128.0.0.1/", "http://[::2]/", "http://0.0.0.0/", "ftp://localhost/",
                 "file:///etc/passwd", "javascript:alert(1)", "example.com", "//example.com/", "https://",
                 "https:///path", "https://name:secret@example.com/", "http://secret@localhost/",
                 "https://exa mple.com/", "https://example.com:99999/", " "})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void shouldRefuse()
    {
        QFETCH(QString, text);
        const auto address = serviceAddress(u"It"_s, text);
        QVERIFY(!address);
        QVERIFY(address.error().startsWith(u"It "));
        QVERIFY(!address.error().contains(u'\n'));
        QVERIFY(!address.error().contains(u"secret"));
    }
};

ORBITLEDGE_TEST_MAIN(ServiceAddressesTest)
#include "ServiceAddressesTest.moc"
