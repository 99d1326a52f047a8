#include "ZelDocBuffers.h"

#include "ZelBasic.h"

// A document's text is written on to the end of its room, so the huge page that room ends
// in is asked for as well.
void ReserveLargeText(std::string& Text, size_t Size) { ReserveLargeString(Text, Size, true); }
