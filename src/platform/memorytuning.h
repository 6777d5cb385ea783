// How the program's heap gives memory back to the system. A print job or a save allocates and frees
// blocks of a few hundred kilobytes to a few megabytes again and again (a PDF page's compressed
// stream, a save's buffers); by default the C library hands each back at once and takes it again
// at the next, paying a page fault for every page each time, which on some machines makes a long
// print job three times slower. Kept, that memory is used again.
#pragma once

namespace platform {

// Sets the heap's limits for the rest of the process: blocks under 32 MiB come from the heap, and
// up to 64 MiB freed at its top stay with the process. Call once, at the start.
void keepFreedMemoryForReuse();

}  // namespace platform
