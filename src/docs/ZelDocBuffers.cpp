#include "ZelDocBuffers.h"

#include "ZelBasic.h"

void ReserveLargeText(std::string& Text, size_t Size) { ReserveLargeString(Text, Size); }
