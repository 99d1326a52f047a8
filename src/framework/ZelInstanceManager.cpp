/*
 * Lets one instance of a program per user act as the first and passes messages from later
 * instances to it. CheckInstance decides by a lock file: the holder listens on a local socket,
 * while a later instance connects, sends its frames and gets true. A frame has a kind, a length
 * and a payload, and the receiver answers each accepted frame with a single byte of 1. The sender
 * blocks while waiting, whereas the first instance works through socket signals and so needs a
 * running event loop.
 */
#include "ZelInstanceManager.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QTimer>
#include <QWidget>

#include "PlatformFiles.h"

namespace {

// The same in every build whose instances must find each other.
const char* const NameSuffix = "7K3Q9XW2LM5TR8ZB4NV";
// Limits each single wait of the sending instance, not the whole exchange.
constexpr int IoTimeoutMs = 3000;
// How long the first instance keeps a connection that completes no frame.
constexpr int IdleTimeoutMs = 5000;

// Writes the lowest byte first on any machine: 258 becomes the bytes 2, 1, 0, 0.
void PutU32(std::string& S, uint32_t V) {
    for (int i = 0; i < 4; ++i) S += char((V >> (8 * i)) & 0xFF);
}

// The caller must make sure that four bytes follow Pos. The unsigned cast keeps bytes from 128 up
// from being extended as negative numbers.
uint32_t GetU32(const std::string& S, size_t Pos) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(S[Pos + size_t(i)]);
    return v;
}

bool ValidUtf8(const std::string& S) {
    // Stateless makes a sequence cut off at the end count as an error. The conversion to QString
    // below is what actually runs the decoder, so it must come before hasError.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dec.decode(QByteArrayView(S.data(), qsizetype(S.size()))));
    return !dec.hasError();
}

bool IsBatchSwitch(const std::string& S) { return S == "-cl" || S == "-batch"; }

// The user id of the process at the other end of a local socket, or -1.
long PeerUid(QLocalSocket* S) {
    const qintptr fd = S->socketDescriptor();
    if (fd < 0) return -1;
    struct ucred cr {};
    socklen_t len = sizeof(cr);
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0) return -1;
    return long(cr.uid);
}

}  // namespace

bool BringWindowToForeground(QWidget* AWindow) {
    if (!AWindow) return false;
    // A plain show would leave a minimized window minimized.
    if (AWindow->isMinimized()) AWindow->showNormal();
    else AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
    return AWindow->isVisible();
}

// Derives both names from the letters and digits of the program ID in lower case, so "My-App 2"
// gives "myapp2" and IDs differing only in case or punctuation share an instance. The command line
// is taken without the program name, and stays empty if no application object exists yet.
TInstanceManager::TInstanceManager(const std::string& AProgID, QWidget* AWindow) : FWindow(AWindow) {
    std::string key;
    for (unsigned char c : AProgID)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += char(std::tolower(c));
    FMutexName = "QNM" + key + "M" + NameSuffix;
    FBlockName = "QNM" + key + "F" + NameSuffix;
    if (QCoreApplication::instance()) {
        const QStringList args = QCoreApplication::arguments();
        for (qsizetype i = 1; i < args.size(); ++i) Params.push_back(args[i].toStdString());
    }
}

TInstanceManager::~TInstanceManager() {
    // Closed before the lock is released; otherwise a new first instance could already have
    // created its socket, and closing would remove that file.
    if (FServer) FServer->close();  // removes the socket file
    if (FLock) FLock->unlock();
}

// The user id in the name gives each user a first instance of their own. The folder is expected to
// end in a separator, as the name follows directly.
std::string TInstanceManager::LockFileName() const {
    return GetUserRuntimeFolder() + FMutexName + "-" + std::to_string(::geteuid()) + ".lock";
}

std::string TInstanceManager::SocketName() const {
    return GetUserRuntimeFolder() + FBlockName + "-" + std::to_string(::geteuid());
}

std::string TInstanceManager::EncodeFrame(uint32_t AKind, const std::string& APayload) {
    std::string f;
    PutU32(f, AKind);
    PutU32(f, uint32_t(APayload.size()));
    return f + APayload;
}

// Writes the count, then each string with its length in front. The two strings "-cl" and "a" take
// 4 + 7 + 5 = 16 bytes.
std::string TInstanceManager::EncodeParams(const TStrArray& AParams) {
    std::string p;
    PutU32(p, uint32_t(AParams.size()));
    for (const auto& s : AParams) {
        PutU32(p, uint32_t(s.size()));
        p += s;
    }
    return p;
}

// Reverses EncodeParams and accepts only a payload that fits exactly. After false the array must
// not be used, as it can hold the strings read before the bad one.
bool TInstanceManager::DecodeParams(const std::string& APayload, TStrArray& AParams) {
    AParams.clear();
    if (APayload.size() < 4) return false;
    const uint32_t count = GetU32(APayload, 0);
    if (count > MaxParamCount) return false;
    size_t pos = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (APayload.size() - pos < 4) return false;
        const uint32_t len = GetU32(APayload, pos);
        pos += 4;
        // Comparing with the remaining size avoids a sum that could overflow. pos never exceeds
        // the size, so the subtraction can't wrap.
        if (len > APayload.size() - pos) return false;
        std::string s = APayload.substr(pos, len);
        pos += len;
        if (!ValidUtf8(s)) return false;
        AParams.push_back(std::move(s));
    }
    if (pos != APayload.size()) {
        AParams.clear();
        return false;
    }
    return true;
}

// Returns false for the first instance and true when another one holds the lock, even if that one
// can't be reached or a message fails.
bool TInstanceManager::CheckInstance() {
    // The folder has to exist before the lock file can be created in it.
    MakeFolderPath(GetUserRuntimeFolder());
    FLock = std::make_unique<QLockFile>(QString::fromStdString(LockFileName()));
    FLock->setStaleLockTime(0);  // only a lock whose process has gone is stale
    if (FLock->tryLock(0)) {
        // First instance: listen for later ones (a socket left by a crashed one goes first).
        FFirst = true;
        FHandleOfFirstInstance = uint32_t(QCoreApplication::applicationPid());
        const QString name = QString::fromStdString(SocketName());
        // Only the holder of the lock gets here, so a socket of this name has no running first
        // instance behind it.
        QLocalServer::removeServer(name);
        FServer = new QLocalServer(this);
        // Restricts the socket to the same user; it has to be set before listen to take effect.
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        if (FServer->listen(name)) {
            connect(FServer, &QLocalServer::newConnection, this, &TInstanceManager::NewConnection);
        } else {
            delete FServer;
            // Without a server this is still the first instance; later ones then fail to connect
            // and just return true.
            FServer = nullptr;
        }
        return false;
    }
    // A lock that cannot be taken counts as a running first instance.
    qint64 pid = 0;
    QString host, app;
    if (FLock->getLockInfo(&pid, &host, &app)) FHandleOfFirstInstance = uint32_t(pid);
    FLock.reset();
    if (!ConnectToFirst()) return true;
    bool batch = false;
    for (const auto& p : Params) batch = batch || IsBatchSwitch(p);
    // With the batch exception enabled, a "-cl" or "-batch" among the parameters suppresses this
    // notice; the other messages don't depend on it.
    if (EnableNewInstanceNotifyProc && !(DisableNewInstanceNotifyProcForBatchVersion && batch))
        SendFrame(NewInstanceMessage, std::string());
    if (SetFirstInstanceToForeground && FHandleOfFirstInstance != 0) SendFrame(ForegroundMessage, std::string());
    if (SendParamsToFistInstanceAutomatically) SendParamsToFirstInstance();
    FClient->disconnectFromServer();
    return true;
}

// Makes one connection per object. After a failed attempt or a disconnect it returns false and
// doesn't try again.
bool TInstanceManager::ConnectToFirst() {
    if (FClient) return FClient->state() == QLocalSocket::ConnectedState;
    FClient = new QLocalSocket(this);
    FClient->connectToServer(QString::fromStdString(SocketName()));
    return FClient->waitForConnected(IoTimeoutMs);
}

bool TInstanceManager::SendFrame(uint32_t AKind, const std::string& APayload) {
    if (!FClient || FClient->state() != QLocalSocket::ConnectedState) return false;
    const std::string f = EncodeFrame(AKind, APayload);
    if (FClient->write(f.data(), qint64(f.size())) != qint64(f.size())) return false;
    // waitForBytesWritten also returns false when nothing is left to write, so only remaining
    // bytes count as a failure.
    if (!FClient->waitForBytesWritten(IoTimeoutMs) && FClient->bytesToWrite() > 0) return false;
    // Waits for the answer, so true means that the first instance accepted the frame, not merely
    // that it was sent.
    while (FClient->bytesAvailable() < 1)
        if (!FClient->waitForReadyRead(IoTimeoutMs)) return false;
    char c = 0;
    return FClient->read(&c, 1) == 1 && c == 1;
}

bool TInstanceManager::SendParamsToFirstInstance() {
    if (Params.empty()) return true;
    const std::string payload = EncodeParams(Params);
    // The receiver drops longer frames, so they aren't sent at all.
    if (payload.size() > MaxMessageSize) return false;
    if (!ConnectToFirst()) return false;
    return SendFrame(ParamBlockID, payload);
}

void TInstanceManager::NewConnection() {
    // One signal can stand for several waiting connections, hence the loop.
    while (QLocalSocket* s = FServer->nextPendingConnection()) {
        if (PeerUid(s) != long(::geteuid())) {
            DropConnection(s);
            continue;
        }
        s->setProperty("buffer", QByteArray());
        // As a child of the socket, the timer goes away with it.
        auto* idle = new QTimer(s);
        idle->setSingleShot(true);
        idle->setObjectName(QStringLiteral("idle"));
        connect(idle, &QTimer::timeout, this, [this, s] { DropConnection(s); });
        idle->start(IdleTimeoutMs);
        connect(s, &QLocalSocket::readyRead, this, [this, s] { ReadConnection(s); });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        // Data that arrived before readyRead was connected would otherwise wait for a further
        // signal.
        if (s->bytesAvailable() > 0) ReadConnection(s);
    }
}

void TInstanceManager::DropConnection(QLocalSocket* ASocket) {
    // Comes first, so that abort can't call back into this object through the socket's signals.
    // The deletion is deferred because this can run inside such a signal.
    ASocket->disconnect(this);
    ASocket->abort();
    ASocket->deleteLater();
}

void TInstanceManager::ReadConnection(QLocalSocket* ASocket) {
    QByteArray buf = ASocket->property("buffer").toByteArray();
    // Never hold more than one frame's worth.
    const qint64 room = qint64(8 + MaxMessageSize) - buf.size();
    buf += ASocket->read(std::max<qint64>(room, 0) + 1);
    // A read can bring several frames or just part of one: complete frames are handled in turn,
    // and the rest waits in the buffer.
    for (;;) {
        if (buf.size() < 8) break;
        const std::string head(buf.constData(), 8);
        const uint32_t kind = GetU32(head, 0), len = GetU32(head, 4);
        const bool knownKind = kind == NewInstanceMessage || kind == ForegroundMessage || kind == ParamBlockID;
        // Checked from the header alone, before waiting for a payload. Only a parameter block may
        // carry one.
        if (!knownKind || len > MaxMessageSize || (kind != ParamBlockID && len != 0)) {
            DropConnection(ASocket);
            return;
        }
        if (buf.size() < qsizetype(8 + len)) {
            if (buf.size() > qsizetype(8 + MaxMessageSize)) {
                DropConnection(ASocket);
                return;
            }
            break;
        }
        const std::string payload(buf.constData() + 8, len);
        buf.remove(0, qsizetype(8 + len));
        TStrArray params;
        if (kind == ParamBlockID && !DecodeParams(payload, params)) {
            DropConnection(ASocket);
            return;
        }
        // Answered before the handlers run, so a slow handler doesn't use up the sender's waiting
        // time.
        const char ok = 1;
        ASocket->write(&ok, 1);
        ASocket->flush();
        // Each complete frame starts the idle time afresh.
        if (auto* idle = ASocket->findChild<QTimer*>(QStringLiteral("idle"))) idle->start(IdleTimeoutMs);
        if (kind == NewInstanceMessage) {
            if (OnNewInstanceNotification) OnNewInstanceNotification();
        } else if (kind == ForegroundMessage) {
            BringWindowToForeground(FWindow);
        } else {
            bool batch = false;
            for (const auto& p : params) batch = batch || IsBatchSwitch(p);
            if (OnNewInstanceParams) OnNewInstanceParams(params, batch);
        }
    }
    // Keeps an incomplete frame for the next readyRead.
    ASocket->setProperty("buffer", buf);
}
