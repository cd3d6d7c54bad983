#include "ftp/ftpclient.h"
#include "ftpfixtures.h"
#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The wrapper with its two callbacks recording what they were given.
struct Probe
{
    FtpClient client;
    qo_indyftp ftp;
    QStringList messages;
    QList<QStringList> listings;
    QStringList directories;

    Probe()
    {
        ftp.Init(&client, [this](const QString &text) { messages.append(text); });
        ftp.SetListingCallback([this](const QStringList &lines, const QString &directory) {
            listings.append(lines);
            directories.append(directory);
        });
    }

    // Waits until the session has finished every job handed to it.
    bool idle(int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (client.isBusy() && timer.elapsed() < ms)
            QTest::qWait(10);
        return !client.isBusy();
    }

    QStringList names() const
    {
        QStringList result;
        if (listings.isEmpty())
            return result;
        for (const QString &line : listings.last()) {
            const s_listInfo info = ParseListLine(line);
            if (!info.name.isEmpty())
                result.append(info.name);
        }
        result.sort();
        return result;
    }
};

host_info account(int port, const QString &user = QStringLiteral("op"),
                  const QString &password = QStringLiteral("secret"))
{
    host_info a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.user = user;
    a.password = password;
    return a;
}

} // namespace

class tst_FtpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parseListLine_data();
    void parseListLine();
    void joinsPaths();
    void statusTexts();
    void decodesListingBytes();
    void withoutClientReportsNotInit();
    void connectDefaultsWrittenBack();
    void browsesRealServer();
    void refusedCwdKeepsSession();
    void badLoginEndsDisconnected();
    void breakStopsLongListingWithinOneSecond();
    void breakKeepsRealServerInStep();
    void misbehavingServersAreBounded_data();
    void misbehavingServersAreBounded();
    void closingDuringStuckReplyDoesNotHang();
    void gb18030NamesGoBackInServerBytes();

private:
    QTemporaryDir m_root;
    std::unique_ptr<FtpServerProcess> m_server;
};

void tst_FtpClient::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    QVERIFY(root.mkpath(QStringLiteral("my files")));
    QVERIFY(root.mkpath(QStringLiteral("中文目录/内层")));
    QVERIFY(root.mkpath(QStringLiteral("many")));
    TestUtil::writeFile(root.filePath(QStringLiteral("a.mpg")), QByteArray(1000, 'a'));
    TestUtil::writeFile(root.filePath(QStringLiteral("my files/clip  two.mpg")), QByteArray(10, 'b'));
    TestUtil::writeFile(root.filePath(QStringLiteral("中文目录/广告.mpg")), QByteArray(20, 'c'));
    for (int i = 0; i < 20000; ++i)
        QFile(root.filePath(QStringLiteral("many/f%1.mpg").arg(i))).open(QIODevice::WriteOnly);
    m_server = std::make_unique<FtpServerProcess>(m_root.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void tst_FtpClient::parseListLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("size");

    QTest::newRow("unix folder with inner space") << "drwxr-xr-x 2 owner group 4096 Jan 01 12:00 my files"
                                                  << "my files"
                                                  << "Jan 01 12:00"
                                                  << "drwxr-xr-x"
                                                  << "<DIR>";
    QTest::newRow("unix file, year, runs of spaces")
        << "-rw-r--r--   1 owner    group     1048576 Mar  3  2007 clip.mpg"
        << "clip.mpg"
        << "Mar 3 2007"
        << "-rw-r--r--"
        << "1048576";
    QTest::newRow("two inner spaces kept") << "-rw-r--r-- 1 o g 5 Jan 1 2020 a  b.mpg"
                                           << "a  b.mpg"
                                           << "Jan 1 2020"
                                           << "-rw-r--r--"
                                           << "5";
    QTest::newRow("upper-case D is a folder") << "Drwx 1 o g 0 Jan 1 2020 X"
                                              << "X"
                                              << "Jan 1 2020"
                                              << "Drwx"
                                              << "<DIR>";
    QTest::newRow("dot entries are folders") << "drwxr-xr-x 2 o g 4096 Jan 01 12:00 .."
                                             << ".."
                                             << "Jan 01 12:00"
                                             << "drwxr-xr-x"
                                             << "<DIR>";
    QTest::newRow("dos folder") << "03-15-07  10:30AM       <DIR>          pub"
                                << "pub"
                                << "03-15-07 10:30AM"
                                << ""
                                << "<DIR>";
    QTest::newRow("dos file") << "03-15-07  10:30AM       123456 a.mpg"
                              << "a.mpg"
                              << "03-15-07 10:30AM"
                              << ""
                              << "123456";
    QTest::newRow("control characters before the name") << "-rw-r--r-- 1 o g 5 Jan 1 2020 \t clip.mpg"
                                                        << "clip.mpg"
                                                        << "Jan 1 2020"
                                                        << "-rw-r--r--"
                                                        << "5";
    // Not entries.
    QTest::newRow("total") << "total 12"
                           << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("link") << "lrwxrwxrwx 1 o g 4 Jan 1 2020 a -> b"
                          << ""
                          << ""
                          << ""
                          << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("no space after the last token") << "-rw-r--r-- 1 o g 5 Jan 1 2020"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
    QTest::newRow("missing tokens") << "-rw-r--r-- 1 o g"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("name of blanks only") << "-rw-r--r-- 1 o g 5 Jan 1 2020    "
                                         << ""
                                         << ""
                                         << ""
                                         << "";
    QTest::newRow("dos without name") << "03-15-07 10:30AM 12"
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("other first character") << "+x a b c d e f g h"
                                           << ""
                                           << ""
                                           << ""
                                           << "";
}

void tst_FtpClient::parseListLine()
{
    QFETCH(QString, line);
    const s_listInfo info = ParseListLine(line);
    QTEST(info.name, "name");
    if (info.name.isEmpty()) {
        QVERIFY(info.date.isEmpty() && info.size.isEmpty() && info.attributes.isEmpty());
        return;
    }
    QTEST(info.date, "date");
    QTEST(info.attributes, "attributes");
    QTEST(info.size, "size");
}

void tst_FtpClient::joinsPaths()
{
    QCOMPARE(JoinFtpPath(QStringLiteral("/"), QStringLiteral("/pub")), QStringLiteral("/pub"));
    QCOMPARE(JoinFtpPath(QStringLiteral("/home/ftp"), QStringLiteral("pub")), QStringLiteral("/home/ftp/pub"));
    QCOMPARE(JoinFtpPath(QStringLiteral("/home/ftp/"), QStringLiteral("/pub")), QStringLiteral("/home/ftp/pub"));
    QCOMPARE(JoinFtpPath(QStringLiteral("/home/ftp"), QStringLiteral("/pub")), QStringLiteral("/home/ftp/pub"));
    QCOMPARE(JoinFtpPath(QString(), QStringLiteral("pub")), QStringLiteral("pub"));
    QCOMPARE(JoinFtpPath(QStringLiteral("/"), QString(300, QLatin1Char('x'))).size(), 255);
}

void tst_FtpClient::statusTexts()
{
    QCOMPARE(StatusText(FtpStatus::Resolving), QStringLiteral("A host name is being resolved to an IP Address"));
    QCOMPARE(StatusText(FtpStatus::Connecting), QStringLiteral("A connection is being opened"));
    QCOMPARE(StatusText(FtpStatus::Connected), QStringLiteral("A connection has been made"));
    QCOMPARE(StatusText(FtpStatus::Disconnecting), QStringLiteral("The connection is being closed"));
    QCOMPARE(StatusText(FtpStatus::Disconnected), QStringLiteral("The connection has been closed"));
    QCOMPARE(StatusText(FtpStatus::Other, QStringLiteral("Transfer")), QStringLiteral("Info:Transfer"));
}

void tst_FtpClient::decodesListingBytes()
{
    bool utf8 = false;
    QCOMPARE(DecodeFtpText(QStringLiteral("广告.mpg").toUtf8(), &utf8), QStringLiteral("广告.mpg"));
    QVERIFY(utf8);
    QStringEncoder toGb18030("GB18030");
    const QByteArray gb = toGb18030(QStringLiteral("广告.mpg"));
    QCOMPARE(DecodeFtpText(gb, &utf8), QStringLiteral("广告.mpg"));
    QVERIFY(!utf8);

    // The box asks for exactly the bytes the server listed.
    host_info a = account(2121, QStringLiteral("anonymous"), QStringLiteral("guest"));
    QCOMPARE(FtpDownloadUrl(a, "/my files/a.mpg"),
             QStringLiteral("ftp://anonymous:guest@127.0.0.1:2121/my files/a.mpg"));
    QCOMPARE(FtpDownloadUrl(a, "/" + gb), QStringLiteral("ftp://anonymous:guest@127.0.0.1:2121/%B9%E3%B8%E6.mpg"));
    QCOMPARE(FtpDownloadUrl(a, "/100%?#.mpg"), QStringLiteral("ftp://anonymous:guest@127.0.0.1:2121/100%25%3F%23.mpg"));
}

void tst_FtpClient::withoutClientReportsNotInit()
{
    qo_indyftp ftp;
    QStringList messages;
    ftp.Init(nullptr, [&](const QString &text) { messages.append(text); });
    host_info a = account(-1, QString());
    ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    ftp.Execute(qo_indyftp::FTP_LIST);
    QCOMPARE(messages, QStringList({QStringLiteral("IdFtp isn't init!"), QStringLiteral("IdFtp isn't init!")}));
    QCOMPARE(a.port, -1); // nothing was run
}

void tst_FtpClient::connectDefaultsWrittenBack()
{
    Probe probe;
    // Port -1 means 21; an empty user the anonymous login. The record the
    // caller passed carries both afterwards, whatever the connect gives.
    host_info a = account(-1, QString(), QStringLiteral("ignored"));
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QCOMPARE(a.port, 21);
    QCOMPARE(a.user, QStringLiteral("anonymous"));
    QCOMPARE(a.password, QString::fromLatin1(qo_indyftp::kAnonymousPassword));
    QVERIFY(a.password.contains(QLatin1Char('@')));
    QVERIFY(probe.idle());

    // Port 0 stays 0 and fails as such.
    host_info zero = account(0);
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, zero);
    QCOMPARE(zero.port, 0);
    QVERIFY(probe.idle());
    QVERIFY(!probe.messages.isEmpty());
    QVERIFY(probe.messages.last().startsWith(QLatin1String("Err:")));

    // Anonymous login to the real server lists its root.
    host_info anonymous = account(m_server->port(), QString());
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, anonymous);
    QVERIFY(probe.idle());
    QVERIFY(probe.client.isConnected());
    QCOMPARE(probe.directories.value(probe.directories.size() - 1), QStringLiteral("/"));
    QVERIFY(probe.names().contains(QStringLiteral("a.mpg")));
}

void tst_FtpClient::browsesRealServer()
{
    Probe probe;
    QSignalSpy states(&probe.client, &FtpClient::status);
    host_info a = account(m_server->port());
    a.dir = QStringLiteral("my files");
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QVERIFY(probe.idle());
    QVERIFY2(probe.messages.isEmpty(), qPrintable(probe.messages.join(QLatin1Char('\n'))));
    QCOMPARE(probe.listings.size(), 1);
    QCOMPARE(probe.directories.last(), QStringLiteral("/my files"));
    QCOMPARE(probe.names(), QStringList({QStringLiteral("clip  two.mpg")}));
    QList<FtpStatus> seen;
    for (const QList<QVariant> &args : std::as_const(states))
        seen.append(args.at(0).value<FtpStatus>());
    QCOMPARE(seen, QList<FtpStatus>({FtpStatus::Resolving, FtpStatus::Connecting, FtpStatus::Connected}));

    // Into a Chinese folder and one deeper, then up again.
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR, QStringLiteral("/中文目录"));
    QVERIFY(probe.idle());
    QCOMPARE(probe.directories.last(), QStringLiteral("/中文目录"));
    QCOMPARE(probe.names(), QStringList({QStringLiteral("内层"), QStringLiteral("广告.mpg")}));
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR, QStringLiteral("/中文目录/内层"));
    probe.ftp.Execute(qo_indyftp::FTP_CDUP);
    QVERIFY(probe.idle());
    QCOMPARE(probe.directories.last(), QStringLiteral("/中文目录"));
    // CHDIR without a path goes up without a listing.
    const auto listed = probe.listings.size();
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR);
    QVERIFY(probe.idle());
    QCOMPARE(probe.listings.size(), listed);
    probe.ftp.Execute(qo_indyftp::FTP_LIST);
    QVERIFY(probe.idle());
    QCOMPARE(probe.directories.last(), QStringLiteral("/"));

    // Quit, and operations afterwards do nothing or say why.
    probe.ftp.Execute(qo_indyftp::FTP_QUIT);
    QVERIFY(probe.idle());
    QVERIFY(!probe.client.isConnected());
    const auto before = probe.listings.size();
    probe.ftp.Execute(qo_indyftp::FTP_LIST);
    probe.ftp.Execute(qo_indyftp::FTP_DISCONNECT);
    QVERIFY(probe.idle());
    QCOMPARE(probe.listings.size(), before);
    QVERIFY(probe.messages.isEmpty());
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR, QStringLiteral("/pub"));
    QVERIFY(probe.idle());
    QCOMPARE(probe.messages.size(), 1);
    QVERIFY(probe.messages.first().startsWith(QLatin1String("Err:")));
}

void tst_FtpClient::refusedCwdKeepsSession()
{
    Probe probe;
    host_info a = account(m_server->port());
    a.dir = QStringLiteral("/nowhere");
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QVERIFY(probe.idle());
    QCOMPARE(probe.messages.size(), 1);
    QVERIFY2(probe.messages.first().startsWith(QLatin1String("Err:Cannot change directory: 550")),
             qPrintable(probe.messages.first()));
    QVERIFY(probe.listings.isEmpty());
    QVERIFY(probe.client.isConnected());
    // Still logged in: the login folder lists.
    probe.ftp.Execute(qo_indyftp::FTP_LIST);
    QVERIFY(probe.idle());
    QCOMPARE(probe.listings.size(), 1);
    QCOMPARE(probe.directories.last(), QStringLiteral("/"));
}

void tst_FtpClient::badLoginEndsDisconnected()
{
    Probe probe;
    host_info a = account(m_server->port(), QStringLiteral("op"), QStringLiteral("wrong"));
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QVERIFY(probe.idle());
    QCOMPARE(probe.messages.size(), 1);
    QVERIFY2(probe.messages.first().startsWith(QLatin1String("Err:Login denied: 530")),
             qPrintable(probe.messages.first()));
    QVERIFY(!probe.client.isConnected());
    QVERIFY(probe.listings.isEmpty());
}

void tst_FtpClient::breakStopsLongListingWithinOneSecond()
{
    ScriptedFtpServer server(ScriptedFtpServer::Mode::EndlessListing);
    Probe probe;
    host_info a = account(server.port());
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    // Break once the listing is well under way.
    QTRY_VERIFY_WITH_TIMEOUT(server.entriesSent() >= 5000, 20000);
    QVERIFY(probe.client.isBusy());
    QElapsedTimer timer;
    timer.start();
    probe.ftp.Execute(qo_indyftp::FTP_ABORT);
    QVERIFY(probe.idle());
    const qint64 took = timer.elapsed();
    QVERIFY2(took < 1000, qPrintable(QStringLiteral("Break took %1 ms").arg(took)));
    QVERIFY(server.entriesSent() < 100000);
    QVERIFY(server.commands().contains("ABOR"));
    QVERIFY(probe.listings.isEmpty());
    QVERIFY(probe.messages.isEmpty());
    // The session survives and is in step: a NOOP-synchronised abort.
    QVERIFY(probe.client.isConnected());
}

void tst_FtpClient::breakKeepsRealServerInStep()
{
    // A real server sending slowly, so Break surely lands inside the listing.
    FtpServerProcess slow(m_root.path(), true);
    QVERIFY2(slow.isRunning(), qPrintable(slow.error()));
    Probe probe;
    host_info a = account(slow.port());
    a.dir = QStringLiteral("/many");
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QTRY_VERIFY_WITH_TIMEOUT(slow.commandsReceived().contains("LIST"), 15000);
    probe.ftp.Execute(qo_indyftp::FTP_ABORT);
    QVERIFY(probe.idle());
    QTRY_VERIFY(slow.commandsReceived().contains("ABOR"));
    QVERIFY(probe.listings.isEmpty());
    QVERIFY2(probe.messages.isEmpty(), qPrintable(probe.messages.join(QLatin1Char('\n'))));
    QVERIFY(probe.client.isConnected());
    // The replies stay in step: the next folder lists as it should.
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR, QStringLiteral("/my files"));
    QVERIFY(probe.idle());
    QVERIFY2(probe.messages.isEmpty(), qPrintable(probe.messages.join(QLatin1Char('\n'))));
    QCOMPARE(probe.directories.last(), QStringLiteral("/my files"));
    QCOMPARE(probe.names(), QStringList({QStringLiteral("clip  two.mpg")}));
}

void tst_FtpClient::misbehavingServersAreBounded_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("listingMs");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<int>("entries");     // -1: no listing, and the session ends
    using Mode = ScriptedFtpServer::Mode;
    QTest::newRow("silent greeting") << int(Mode::SilentGreeting) << QString() << 1000
                                     << "Err:No greeting from 127.0.0.1:%1 within 1 s" << -1;
    QTest::newRow("dripped greeting") << int(Mode::DrippedGreeting) << QString() << 1000
                                      << "Err:No greeting from 127.0.0.1:%1 within 1 s" << -1;
    QTest::newRow("endless greeting") << int(Mode::HugeGreeting) << QString() << 1000
                                      << "Err:The server's reply is longer than 64 KiB; the connection was closed"
                                      << -1;
    QTest::newRow("unanswered CWD") << int(Mode::UnansweredCwd) << "/pub" << 1000 << "Err:No answer to CWD within 1 s"
                                    << -1;
    QTest::newRow("stalled data") << int(Mode::StalledData) << QString() << 1000
                                  << "Err:The listing did not finish within 1 s" << -1;
    QTest::newRow("server gone mid-listing")
        << int(Mode::DroppedMidListing) << QString() << 1000 << "Err:The server closed the connection" << -1;
    QTest::newRow("PASV names another host") << int(Mode::ElsewherePasv) << QString() << 1000 << QString() << 1;
    QTest::newRow("exactly 200,000 entries") << int(Mode::ExactListing) << QString() << 60000 << QString() << 200000;
}

void tst_FtpClient::misbehavingServersAreBounded()
{
    QFETCH(int, mode);
    QFETCH(QString, folder);
    QFETCH(int, listingMs);
    QFETCH(QString, message);
    QFETCH(int, entries);
    ScriptedFtpServer server(static_cast<ScriptedFtpServer::Mode>(mode));
    Probe probe;
    probe.client.setTimeouts({1000, 1000, 1000, listingMs});
    // The thread that runs the windows keeps running meanwhile.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    host_info a = account(server.port());
    a.dir = folder;
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QVERIFY(probe.idle(90000));
    if (message.contains(QLatin1String("%1")))
        message = message.arg(server.port());
    QCOMPARE(probe.messages, message.isEmpty() ? QStringList() : QStringList(message));
    QCOMPARE(probe.client.isConnected(), entries >= 0);
    QCOMPARE(probe.listings.isEmpty() ? -1 : int(probe.listings.last().size()), entries);
    // A time limit that ran out ran while the window thread went on.
    if (message.contains(QLatin1String("within")))
        QVERIFY(ticks > 5);
}

void tst_FtpClient::closingDuringStuckReplyDoesNotHang()
{
    ScriptedFtpServer server(ScriptedFtpServer::Mode::UnansweredCwd);
    {
        // Break cuts a polite disconnect that the server never answers.
        Probe probe;
        host_info a = account(server.port());
        probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
        QVERIFY(probe.idle());
        probe.ftp.Execute(qo_indyftp::FTP_DISCONNECT);
        QTRY_VERIFY(server.commands().contains("QUIT"));
        QElapsedTimer timer;
        timer.start();
        probe.ftp.Execute(qo_indyftp::FTP_ABORT);
        QVERIFY(probe.idle());
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!probe.client.isConnected());
    }
    auto probe = std::make_unique<Probe>();
    host_info a = account(server.port());
    a.dir = QStringLiteral("/pub");
    probe->ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QTRY_VERIFY_WITH_TIMEOUT(server.commands().contains("CWD /pub"), 10000);
    // The reply limit is 30 s and the client waits 3 s at most for its
    // thread; closing must stop the wait well before either.
    QElapsedTimer timer;
    timer.start();
    probe.reset();
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
}

void tst_FtpClient::gb18030NamesGoBackInServerBytes()
{
    ScriptedFtpServer server(ScriptedFtpServer::Mode::Gb18030Names);
    Probe probe;
    host_info a = account(server.port());
    probe.ftp.Execute(qo_indyftp::FTP_CONNECT, a);
    QVERIFY(probe.idle());
    QCOMPARE(probe.names(), QStringList({QStringLiteral("广告.mpg"), QStringLiteral("节目 一")}));
    QVERIFY(!probe.client.serverUsesUtf8());
    QStringEncoder toGb18030("GB18030");
    const QByteArray folder = toGb18030(QStringLiteral("/节目 一"));
    QCOMPARE(probe.client.serverBytes(QStringLiteral("/节目 一")), folder);
    probe.ftp.Execute(qo_indyftp::FTP_CHDIR, QStringLiteral("/节目 一"));
    QVERIFY(probe.idle());
    QVERIFY(server.commands().contains("CWD " + folder));
}

QTEST_GUILESS_MAIN(tst_FtpClient)
#include "tst_ftpclient.moc"
