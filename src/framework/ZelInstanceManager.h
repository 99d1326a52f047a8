// Lets a program run as a single instance. The first instance holds a lock file and
// listens on a local socket (both in $XDG_RUNTIME_DIR, the socket open to the user only);
// a later instance finds the lock, wakes the first one, hands over its command line and
// ends.
//
// Messages on the socket: a frame of uint32 kind, uint32 payload length (little-endian),
// then the payload. Kinds: 1134 wake-up (no payload), 1135 bring to the foreground (no
// payload), 380329 parameters (uint32 count, then per parameter uint32 length and its
// UTF-8 bytes). The first instance answers every accepted frame with one byte 1. A frame
// of another kind, a payload over MaxMessageSize, malformed parameters, invalid UTF-8 or a
// peer of another user closes the connection without effect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

using TStrArray = std::vector<std::string>;
using TNewInstanceNotificationProc = std::function<void()>;
using TNewInstanceParamsProc = std::function<void(const TStrArray& AParams, bool ABatchProcess)>;

bool BringWindowToForeground(QWidget* AWindow);

class TInstanceManager : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t NewInstanceMessage = 1134;
    static constexpr uint32_t ForegroundMessage = 1135;
    static constexpr uint32_t ParamBlockID = 380329;
    static constexpr uint32_t MaxMessageSize = 1u << 20;
    static constexpr uint32_t MaxParamCount = 65536;

    TInstanceManager(const std::string& AProgID, QWidget* AWindow);
    ~TInstanceManager() override;

    bool DisableNewInstanceNotifyProcForBatchVersion = true;
    bool EnableNewInstanceNotifyProc = false;
    bool SetFirstInstanceToForeground = true;
    bool SendParamsToFistInstanceAutomatically = true;
    TNewInstanceNotificationProc OnNewInstanceNotification;
    TNewInstanceParamsProc OnNewInstanceParams;
    // The own parameters handed to a first instance (the command line without the program).
    TStrArray Params;

    // The first instance's process id as its lock file gives it; 0 until found.
    uint32_t HandleOfFirstInstance() const { return FHandleOfFirstInstance; }
    bool IsFirstInstance() const { return FFirst; }
    const std::string& MutexName() const { return FMutexName; }
    const std::string& BlockName() const { return FBlockName; }
    std::string LockFileName() const;
    std::string SocketName() const;

    // True when another instance already runs (its lock is held). A later instance talks
    // to the first one here; a first instance starts listening.
    bool CheckInstance();
    bool SendParamsToFirstInstance();

    // Parses a parameter payload; False when it is malformed (tests and the receiver).
    static bool DecodeParams(const std::string& APayload, TStrArray& AParams);
    static std::string EncodeFrame(uint32_t AKind, const std::string& APayload);
    static std::string EncodeParams(const TStrArray& AParams);

private:
    struct TConnection;
    void NewConnection();
    void ReadConnection(QLocalSocket* ASocket);
    void DropConnection(QLocalSocket* ASocket);
    bool SendFrame(uint32_t AKind, const std::string& APayload);
    bool ConnectToFirst();

    std::string FMutexName, FBlockName;
    QPointer<QWidget> FWindow;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    QLocalSocket* FClient = nullptr;
    uint32_t FHandleOfFirstInstance = 0;
    bool FFirst = false;
};
