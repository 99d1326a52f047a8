// Memory for the large texts the document writers build (a sheet of a million cells is
// tens of megabytes of XML or CSV).
#pragma once

#include <cstddef>
#include <string>

// Reserves room for Size more bytes in Text. For large texts the new memory is marked for
// huge pages where the system supports it, which saves most of the page faults of filling
// it; nothing changes when the system does not.
void ReserveLargeText(std::string& Text, size_t Size);
