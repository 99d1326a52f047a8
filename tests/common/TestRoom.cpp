// Part of every test program: after each failure met while the file system of the temporary
// folder is full, or has less room than the tests need, a note says so, since the failure
// may come from the room that ran out (a file cut short, a judge that could not write its
// output) rather than from the program.
#include "TestRoom.h"

#include <cstdio>

namespace {

class TRoomListener : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& Result) override {
    if (!Result.failed()) return;
    const std::string Note = RoomShortNote(TestTempFolder());
    if (Note.empty()) return;
    std::printf("[ room     ] %s: the failure above may come from room that ran out\n", Note.c_str());
    std::fflush(stdout);
  }
};

// Appended to the listeners before main runs: after the printer, so that the note follows
// the failure it speaks of.
const bool kRoomListenerAppended = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TRoomListener);
  return true;
}();

}  // namespace
