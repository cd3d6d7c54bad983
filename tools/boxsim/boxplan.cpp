// The box side of download plans: the plan and its day files come over HTTP,
// the plan's files from its FTP server, in the plan's download window.

#include "boxsimulator.h"

#include <Poco/Net/FTPClientSession.h>
#include <Poco/Timespan.h>

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

#include <istream>

namespace {

QByteArray gb2312(const QString &text)
{
    QStringEncoder encoder("GB2312");
    return encoder.encode(text);
}

struct FtpAddress
{
    std::string host;
    quint16 port = 21;
    std::string user = "anonymous";
    std::string password;
    std::string path; // the server's own bytes
};

// "ftp://user:password@host:port/path": the user information runs to the
// last '@' before the path, since passwords may hold one.
bool parseFtpUrl(const QString &url, FtpAddress *out)
{
    if (!url.startsWith(QLatin1String("ftp://")))
        return false;
    const QString rest = url.mid(6);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString authority = rest.left(slash);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    QString hostPort = authority;
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        hostPort = authority.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        out->user = userInfo.left(colon).toStdString();
        out->password = colon < 0 ? std::string() : userInfo.mid(colon + 1).toStdString();
    }
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    out->host = hostPort.left(colon).toStdString();
    out->port = colon < 0 ? 21 : quint16(hostPort.mid(colon + 1).toUInt());
    out->path = QByteArray::fromPercentEncoding(rest.mid(slash).toLatin1()).toStdString();
    return !out->host.empty();
}

// One file over FTP; its size, or -1 with the reason.
qint64 ftpDownload(const QString &url, QString *error)
{
    FtpAddress address;
    if (!parseFtpUrl(url, &address)) {
        *error = QStringLiteral("not an ftp address");
        return -1;
    }
    try {
        Poco::Net::FTPClientSession session(address.host, address.port, address.user, address.password);
        session.setTimeout(Poco::Timespan(10, 0));
        std::istream &in = session.beginDownload(address.path);
        qint64 size = 0;
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            size += in.gcount();
        session.endDownload();
        session.close();
        return size;
    } catch (const Poco::Exception &e) {
        *error = QString::fromStdString(e.displayText());
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return -1;
}

QDateTime moment(const QXmlStreamAttributes &a, const char *prefix)
{
    const auto number = [&](const char *field) {
        return a.value(QLatin1String(prefix) + QLatin1String(field)).toInt();
    };
    return QDateTime(QDate(number("year"), number("moon"), number("day")), QTime(number("hour"), number("min")));
}

} // namespace

void SimulatedBox::startPlan(const QByteArray &url)
{
    if (!m_http)
        m_http = new QNetworkAccessManager(this);
    m_planUrl = QUrl::fromEncoded(url);
    learnContentAddress(m_planUrl);
    m_plan.clear();
    m_planDays.clear();
    m_pendingDays.clear();
    m_planDownloads.clear();
    QNetworkReply *reply = m_http->get(QNetworkRequest(m_planUrl));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            sendLine("dlreport start failed (download)");
            emit planFinished();
            return;
        }
        m_plan = reply->readAll();
        QXmlStreamReader xml(m_plan);
        bool root = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("DLPLANLIST")) {
                root = true;
            } else if (xml.name() == QLatin1String("plantime")) {
                m_windowStart = moment(a, "start");
                m_windowEnd = moment(a, "end");
            } else if (xml.name() == QLatin1String("playlist")) {
                m_pendingDays.append({a.value(QLatin1String("filename")).toString(),
                                      QUrl::fromEncoded(a.value(QLatin1String("fileurl")).toString().toUtf8())});
            } else if (xml.name() == QLatin1String("filelist")) {
                PlanDownload file;
                file.name = a.value(QLatin1String("filename")).toString();
                file.url = a.value(QLatin1String("fileurl")).toString();
                m_planDownloads.append(file);
            }
        }
        if (xml.hasError() || !root) {
            sendLine("dlreport start failed (parsed)");
            emit planFinished();
            return;
        }
        fetchPlanDay();
    });
}

void SimulatedBox::fetchPlanDay()
{
    if (m_pendingDays.isEmpty()) {
        sendLine("dlreport start succeed");
        // Wait for the download window to open; a window already closed is
        // a plan this box cannot follow.
        const QDateTime now = m_options.clock();
        if (m_windowEnd.isValid() && now > m_windowEnd) {
            sendLine("dlreport start failed (download)");
            emit planFinished();
            return;
        }
        const qint64 wait = m_windowStart.isValid() ? qMax<qint64>(0, now.msecsTo(m_windowStart)) : 0;
        QTimer::singleShot(std::chrono::milliseconds(wait), this, &SimulatedBox::startPlanDownloads);
        return;
    }
    const auto [name, url] = m_pendingDays.takeFirst();
    QNetworkReply *reply = m_http->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, name] {
        reply->deleteLater();
        const QByteArray bytes = reply->readAll();
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            xml.readNext();
        if (reply->error() != QNetworkReply::NoError || xml.hasError()) {
            sendLine("dlreport start failed (parsed)");
            emit planFinished();
            return;
        }
        m_planDays.append({name, bytes});
        fetchPlanDay();
    });
}

void SimulatedBox::startPlanDownloads()
{
    if (m_ftpThread) {
        m_ftpThread->wait();
        delete m_ftpThread;
    }
    const QList<PlanDownload> files = m_planDownloads;
    // FTP blocks: the files come down on a thread of their own, one after
    // another, and each result is reported from this box's thread.
    m_ftpThread = QThread::create([this, files] {
        for (int i = 0; i < files.size(); ++i) {
            QString error;
            const qint64 size = ftpDownload(files[i].url, &error);
            QMetaObject::invokeMethod(
                this,
                [this, i, size, error] {
                    if (i >= m_planDownloads.size())
                        return;
                    PlanDownload &file = m_planDownloads[i];
                    file.received = size;
                    file.error = error;
                    sendLine("dlreport progress " + gb2312(file.name) + (size >= 0 ? " Done" : " Failed"));
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                sendLine("dlreport finish");
                emit planFinished();
            },
            Qt::QueuedConnection);
    });
    m_ftpThread->start();
}

void SimulatedBox::answerFtpStatus()
{
    // The status is the plan with a progress text: 'x', then one character
    // per file, the last character standing for the first file.
    if (m_plan.isEmpty()) {
        sendLine("upload report start failed (FILE_ISNOT_EXIST)");
        return;
    }
    QByteArray progress = "x";
    for (qsizetype i = m_planDownloads.size() - 1; i >= 0; --i)
        progress += m_planDownloads[i].received >= 0 ? '1' : '0';
    const QString name = QStringLiteral("FtpStatus_") +
                         QString(m_profile.mac).replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".xml");
    uploadToServer(name, m_plan, [this, progress](const QByteArray &address) {
        if (address.isEmpty())
            sendLine("upload report start failed (UNKNOWN)");
        else
            sendLine("info get ftp staus " + address + ' ' + progress);
    });
}
