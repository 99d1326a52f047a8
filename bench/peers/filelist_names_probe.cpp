// Runs Add Files of one name, a command each, COUNT times (default 20000) on a fresh list,
// as the adding benchmark does, and prints "cpu_s SECONDS" and "entries N": the calls'
// CPU against the libraries it is built with, so that the benchmark holds another
// version's cost beside ours (filelist_adding_bench, LEXAVO_FILELIST_EARLIER_PROBE). The
// build makes it with the benchmarks; against another version's libraries, e.g. from that
// version's source folder:
//
//   g++ -std=c++20 -O2 -g -fPIC -o names_probe BENCH/peers/filelist_names_probe.cpp -IBENCH
//       -Isrc/filelist -Isrc/framework -Isrc/controls -Isrc/fileinfo -Isrc/hash -Isrc/docs
//       -Isrc/lang -Isrc/base -Isrc/platform -Isrc $(pkg-config --cflags Qt6Widgets)
//       BUILD/libfilelist.a BUILD/libframework.a BUILD/libcontrols.a BUILD/libplatform_gui.a
//       BUILD/libfileinfo.a BUILD/libhash.a BUILD/libdocs.a BUILD/liblang.a BUILD/libbase.a
//       BUILD/libplatform.a $(pkg-config --libs Qt6Widgets Qt6Network Qt6DBus libzip zlib libcrypto)
//
// (one command; BENCH: this folder's parent; BUILD: the version's build folder.)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSingleNames.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [COUNT]\n", argv[0]);
    return 2;
  }
  const TSingleNamesRun run = SingleNameCommands(argv[1], argc > 2 ? std::atoi(argv[2]) : 20000);
  std::printf("cpu_s %.6f\nentries %lld\n", run.CpuSeconds, static_cast<long long>(run.Entries));
  return 0;
}
