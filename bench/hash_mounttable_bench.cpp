// Hashing many small files where the mount table has its say: on tmpfs (and ramfs
// and FUSE) a file's type number is one that several file systems share, and the
// mount table's type of its device decides whether it is one of the kernel's. 2,000
// files of 1 KiB by SHA-256 through HashFileById, on a tmpfs (/dev/shm) and on the
// disk file system of /tmp, each under mount tables of 322 and 1,022 lines as hosts
// of many containers have them (ContainerMountTable.h) and under the machine's own;
// beside them rhash --sha256 over the same files.
//
// Each run reports cpu_s (CPU seconds of the 2,000 files) and table_bytes_per_file:
// the bytes the process read beyond the files' own (the kernel's rchar), which is
// what reading the mount table costs.
//
// LEXAVO_HASH_BENCH_TMPFS and LEXAVO_HASH_BENCH_DISK name other folders to use.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ContainerMountTable.h"
#include "CpuTime.h"
#include "MountTable.h"
#include "RunCommand.h"
#include "ZelHash64Funcs.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kFileSize = 1024;

struct TFolder {
  std::string Name;  // "tmpfs", "ext4"
  std::string Path;
  std::vector<std::string> Files;
  dev_t Device = 0;
};
TFolder gTmpfs{"tmpfs", "", {}, 0}, gDisk{"disk", "", {}, 0};
std::string gTableDir;

double ChildCpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

bool Prepare(TFolder& f, const char* env, const std::string& fallback) {
  const char* given = std::getenv(env);
  f.Path = (given ? std::string(given) : fallback) + "/lexavo_mounttable_bench_" + std::to_string(::getpid());
  std::filesystem::create_directories(f.Path);
  std::mt19937 rng(3);
  std::string content(kFileSize, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (char& c : content) c = static_cast<char>(rng());
    f.Files.push_back(f.Path + "/f" + std::to_string(i));
    std::ofstream(f.Files.back(), std::ios::binary) << content;
  }
  struct stat st {};
  if (::stat(f.Path.c_str(), &st) != 0) return false;
  f.Device = st.st_dev;
  f.Name = CommandOutput("stat -f -c %T '" + f.Path + "'");
  while (!f.Name.empty() && (f.Name.back() == '\n' || f.Name.back() == ' ')) f.Name.pop_back();
  return true;
}

// Lines 0: the machine's own table.
void BM_Files(benchmark::State& state, TFolder* folder, int lines) {
  if (lines > 0) {
    const std::string table = gTableDir + "/mountinfo_" + std::to_string(lines);
    std::ofstream(table) << ContainerHostMountInfo(size_t(lines), {{gTmpfs.Device, "/dev/shm", "tmpfs"},
                                                                   {gDisk.Device, "/", "ext4"}});
    SetMountTableRoots(table, "");
  } else {
    SetMountTableRoots("", "");
  }
  std::string check;
  const long long read0 = ProcessBytesRead();
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    check.clear();
    for (const std::string& f : folder->Files) check = HashFileById(f, 7003, 16);
  }
  const double cpu = CpuSeconds() - cpu0;
  const long long read = ProcessBytesRead() - read0;
  const double runs = double(state.iterations());
  SetMountTableRoots("", "");
  state.counters["cpu_s"] = cpu / runs;
  state.counters["table_bytes_per_file"] = (double(read) / runs - double(kFiles) * kFileSize) / kFiles;
  state.SetLabel(folder->Name + " " + check.substr(0, 16));
}

void BM_Rhash(benchmark::State& state, TFolder* folder) {
  if (!CommandOnPath("rhash")) {
    state.SkipWithError("rhash is not installed");
    return;
  }
  std::string out;
  const double cpu0 = ChildCpuSeconds();
  for (auto _ : state) out = CommandOutput("cd '" + folder->Path + "' && rhash --sha256 -p '%{sha-256}\\n' f*");
  state.counters["cpu_s"] = (ChildCpuSeconds() - cpu0) / double(state.iterations());
  const std::string ours = HashFileById(folder->Path + "/f0", 7003, 16);
  std::string theirs = CommandOutput("rhash --sha256 -p '%{sha-256}' '" + folder->Path + "/f0'");
  for (char& c : theirs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (theirs != ours) state.SkipWithError(("rhash gives " + theirs + ", we " + ours).c_str());
  state.SetLabel(folder->Name);
}

}  // namespace

int main(int argc, char** argv) {
  gTableDir = "/tmp/lexavo_mounttable_bench_tables_" + std::to_string(::getpid());
  std::filesystem::create_directories(gTableDir);
  if (!Prepare(gTmpfs, "LEXAVO_HASH_BENCH_TMPFS", "/dev/shm") || !Prepare(gDisk, "LEXAVO_HASH_BENCH_DISK", "/tmp")) {
    std::fprintf(stderr, "cannot make the files\n");
    return 1;
  }
  for (TFolder* f : {&gTmpfs, &gDisk}) {
    const std::string tag = f == &gTmpfs ? "tmpfs" : "disk";
    for (int lines : {322, 1022, 0}) {
      const std::string name = "Files2000x1KiB/" + tag + "/" + (lines ? std::to_string(lines) + "_lines" : "own_table");
      benchmark::RegisterBenchmark(name.c_str(), BM_Files, f, lines)->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("Files2000x1KiB/" + tag + "/rhash").c_str(), BM_Rhash, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gTmpfs.Path);
  std::filesystem::remove_all(gDisk.Path);
  std::filesystem::remove_all(gTableDir);
  return 0;
}
