#include "TInstanceMarker.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kBringToFront = QByteArrayLiteral("BringToFront\n");
constexpr int kRequestTimeoutMs = 2000;

// Titles become file names: anything but letters, digits, '.', '_' and '-' is replaced.
QString FileStem(const QString& aTitle)
{
    QString stem = aTitle;
    for (QChar& c : stem)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return stem;
}
}  // namespace

TInstanceMarker::TInstanceMarker(const QString& aTitle, const QString& aFolder)
    : FTitle(aTitle), FFolder(aFolder.isEmpty() ? DefaultFolder() : aFolder)
{
    if (aTitle.trimmed().isEmpty()) throw Exception(QStringLiteral("TInstanceMarker: empty window title"));
}

TInstanceMarker::~TInstanceMarker()
{
    FServer.reset();
    FLock.reset();
}

QString TInstanceMarker::DefaultFolder()
{
#ifdef Q_OS_UNIX
    // The same for every program of this user, whatever its session's runtime
    // folder or TMPDIR says: a second program must find the first.
    return QStringLiteral("/tmp/kavelo-%1").arg(getuid());
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
#endif
}

QString TInstanceMarker::LockPath(const QString& aTitle, const QString& aFolder)
{
    return QDir(aFolder).filePath(FileStem(aTitle) + QStringLiteral(".lock"));
}

QString TInstanceMarker::SocketPath(const QString& aTitle, const QString& aFolder)
{
#ifdef Q_OS_WIN
    // Named pipes have no folder; the folder's own name keeps users apart.
    return FileStem(aFolder + QLatin1Char('_') + aTitle);
#else
    return QDir(aFolder).filePath(FileStem(aTitle) + QStringLiteral(".sock"));
#endif
}

bool TInstanceMarker::Acquire()
{
    if (Held()) return true;
    if (!QFileInfo::exists(FFolder)) {
        if (!QDir().mkpath(FFolder)) throw EInOutError(Format("Could not create directory \"%s\"", {FFolder}));
        // the markers are the user's own business
        QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
#ifdef Q_OS_UNIX
    // a folder of that name that someone else made first (or a link) is not used
    struct stat info {};
    if (::lstat(QFile::encodeName(FFolder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw EInOutError(Format("The folder \"%s\" of the instance markers is not a folder of this user", {FFolder}));
#endif
    auto lock = std::make_unique<QLockFile>(LockPath(FTitle, FFolder));
    // Only a living holder counts; a lock file left by a dead process is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) return false;
        throw EInOutError(Format("Could not create the lock file \"%s\"", {LockPath(FTitle, FFolder)}));
    }
    const QString socket = SocketPath(FTitle, FFolder);
    // A socket left behind by a dead holder would make listen fail.
    QLocalServer::removeServer(socket);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socket))
        throw EInOutError(Format("Could not listen on \"%s\": %s", {socket, server->errorString()}));
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        while (QLocalSocket* peer = raw->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                while (peer->canReadLine())
                    if (peer->readLine() == kBringToFront && FOnBringToFront) FOnBringToFront();
            });
        }
    });
    FLock = std::move(lock);
    FServer = std::move(server);
    return true;
}

bool TInstanceMarker::HeldElsewhere(const QString& aTitle, const QString& aFolder)
{
    const QString folder = aFolder.isEmpty() ? DefaultFolder() : aFolder;
    const QString path = LockPath(aTitle, folder);
    if (!QFileInfo::exists(path)) return false;
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

bool TInstanceMarker::RequestBringToFront(const QString& aTitle, const QString& aFolder)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(aTitle, aFolder.isEmpty() ? DefaultFolder() : aFolder));
    if (!socket.waitForConnected(kRequestTimeoutMs)) return false;
    socket.write(kBringToFront);
    const bool written = socket.waitForBytesWritten(kRequestTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kRequestTimeoutMs);
    return written;
}
