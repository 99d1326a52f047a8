// The pointer of a real X server moved and its buttons pressed through the server's XTEST
// extension, as a user's mouse does: the events reach whichever client the pointer is over or
// has grabbed, a drag of another program included. On a connection of its own.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

class TXTestPointer {
public:
    TXTestPointer() {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection)) return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(FConnection, &Extension());
        FOk = ext && ext->present;
    }
    ~TXTestPointer() {
        if (FConnection) xcb_disconnect(FConnection);
    }
    TXTestPointer(const TXTestPointer&) = delete;
    TXTestPointer& operator=(const TXTestPointer&) = delete;

    // The server has XTEST and the connection stands.
    bool Ok() const { return FOk && !xcb_connection_has_error(FConnection); }
    void MoveTo(int X, int Y) { Fake(kMotionNotify, 0, X, Y); }
    void Press(int Button = 1) { Fake(kButtonPress, uint8_t(Button), 0, 0); }
    void Release(int Button = 1) { Fake(kButtonRelease, uint8_t(Button), 0, 0); }
    // Waits until the server has carried out every request sent so far.
    void Sync() {
        std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    }

private:
    static constexpr uint8_t kButtonPress = 4, kButtonRelease = 5, kMotionNotify = 6;
    static constexpr uint8_t kFakeInput = 2;  // the extension's request FakeInput
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    bool FOk = false;

    static xcb_extension_t& Extension() {
        static xcb_extension_t ext = {"XTEST", 0};
        return ext;
    }

    // FakeInput: the event type, its detail (the button; 0 for an absolute motion), no
    // delay, the root window and, for a motion, the position on it.
    void Fake(uint8_t Type, uint8_t Detail, int X, int Y) {
        if (!Ok()) return;
        struct {
            uint8_t MajorOpcode, MinorOpcode;
            uint16_t Length;
            uint8_t Type, Detail;
            uint8_t Pad0[2];
            uint32_t Time;
            uint32_t Root;
            uint8_t Pad1[8];
            int16_t RootX, RootY;
            uint8_t Pad2[7];
            uint8_t DeviceId;
        } request{};
        static_assert(sizeof(request) == 36);
        request.Type = Type;
        request.Detail = Detail;
        request.Root = FRoot;
        request.RootX = int16_t(X);
        request.RootY = int16_t(Y);
        static const xcb_protocol_request_t kind = {2, &Extension(), kFakeInput, 1};
        iovec parts[4] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_send_request(FConnection, 0, parts + 2, &kind);
        xcb_flush(FConnection);
    }
};
