#pragma once

#include "ftplisting.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The time limits of one session, in milliseconds.
struct FtpTimeouts
{
    int connectMs = 10000;  // opening the control connection
    int greetingMs = 10000; // the server's first reply
    int replyMs = 30000;    // every later reply, whole
    int listingMs = 120000; // a listing, whole
};

class FtpWorker;
class QThread;

// The FTP session. It lives on a thread of its own, which alone touches the
// sockets; jobs run there one after another and every result comes back to
// the thread that made the client as a queued signal, in order. A stuck
// server never blocks the windows: abort() stops any wait at once, and
// destroying the client shuts the sockets down and waits a bounded time.
class FtpClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpClient)

public:
    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    void setTimeouts(const FtpTimeouts &timeouts);

    // Connects and logs in with the account, then opens its folder (joined to
    // the login folder) or lists the login folder.
    void connectTo(const host_info &account);
    void disconnectFromHost();
    void changeDir(const QString &path); // CWD, then a listing
    void changeDirUp(bool thenList);     // CDUP, then a listing when asked
    void list();
    void quit();
    // Stops the running job at once: a listing is aborted (ABOR) and the
    // session kept; a job waiting for a reply drops the connection.
    // Jobs still queued are dropped.
    void abort();

    // As last reported by the session thread.
    bool isConnected() const { return m_connected; }
    bool isBusy() const { return m_pending > 0; }
    // Whether the server's names are UTF-8 (else GB18030), as the latest
    // listing showed; names go back to the server in the same bytes.
    bool serverUsesUtf8() const { return m_utf8; }
    QByteArray serverBytes(const QString &text) const;

signals:
    void status(FtpStatus kind, const QString &text);
    // An error text: "Err:" and the reason, or "UNKNOW ERR!".
    void message(const QString &text);
    void listing(const QStringList &lines, const QString &directory);
    // CDUP without a listing: whether the server took it.
    void changedUp(bool ok, const QString &error);
    void busyChanged(bool busy);

private:
    void post(std::function<void(FtpWorker &)> job);
    void jobDone();

    QThread *m_thread = nullptr;
    FtpWorker *m_worker = nullptr;
    int m_pending = 0;
    bool m_connected = false;
    bool m_utf8 = true;
};

// The thin layer the FTP files window drives: one entry point for the seven
// operations, every failure reported as one short text.
class qo_indyftp
{
public:
    enum Code : quint8
    {
        FTP_CONNECT = 0,
        FTP_DISCONNECT = 1,
        FTP_CHDIR = 2,
        FTP_CDUP = 3,
        FTP_LIST = 4,
        FTP_ABORT = 5,
        FTP_QUIT = 6
    };
    using MessageCallback = std::function<void(const QString &)>;
    using ListingCallback = std::function<void(const QStringList &lines, const QString &directory)>;

    // Logs in as this when an account has no user.
    static constexpr const char *kAnonymousPassword = "boxfleet@lan.local";

    qo_indyftp() = default;
    ~qo_indyftp();
    qo_indyftp(const qo_indyftp &) = delete;
    qo_indyftp &operator=(const qo_indyftp &) = delete;

    void Init(FtpClient *client, MessageCallback message);
    void SetListingCallback(ListingCallback listing);

    // FTP_CONNECT writes its defaults into the account: a negative port
    // becomes 21, an empty user the anonymous login.
    void Execute(quint8 code, host_info &account);
    // FTP_CHDIR with a path (CWD, then a listing) or without one (CDUP only).
    void Execute(quint8 code, const QString &path = {});

    FtpClient *client() const { return m_client; }

private:
    void report(const QString &text) const;

    FtpClient *m_client = nullptr;
    MessageCallback m_message;
    ListingCallback m_listing;
    QMetaObject::Connection m_messageLink;
    QMetaObject::Connection m_listingLink;
};

// The folder to open after login: the login folder joined to the account's
// folder with exactly one '/' at the seam, cut to 255 characters.
QString JoinFtpPath(const QString &current, const QString &folder);

// "ftp://user:password@host:port" and the server path, whose bytes outside
// printable ASCII and '%', '?', '#' are written as %XX so that the box asks
// for exactly the name the server listed.
QString FtpDownloadUrl(const host_info &account, const QByteArray &serverPath);
// The address as a window shows it: the password between "user:" and "@"
// replaced by "****"; an address without one as it is.
QString MaskedFtpUrl(const QString &url);
