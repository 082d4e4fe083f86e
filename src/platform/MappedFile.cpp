#include "platform/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace fileops {
namespace {

// The mappings open now, as the bus-error answer reads them (lock-free: it runs inside
// the signal). A slot is taken by storing its range; `changed` is set by the answer.
struct Slot {
  std::atomic<std::uintptr_t> begin{0}, end{0};
  std::atomic<bool> changed{false};
  std::atomic<bool> taken{false};
};
std::array<Slot, 64> slots;

struct sigaction earlier {};
// Read before the answer is set up: asking the system inside a signal is not safe.
std::uintptr_t pageSize = 0;

// A read of a mapped page that lies past the end of its file, now cut short: a page of
// zeros is put in its place and the mapping marked, and the read goes on. A bus error
// anywhere else is handed to the answer there was before (by default the program ends
// as it would have).
void AnswerBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& s : slots) {
    if (!s.taken.load(std::memory_order_acquire)) continue;
    if (at < s.begin.load(std::memory_order_acquire) || at >= s.end.load(std::memory_order_acquire)) continue;
    void* start = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (::mmap(start, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
    s.changed.store(true, std::memory_order_release);
    return;
  }
  if (earlier.sa_flags & SA_SIGINFO) {
    if (earlier.sa_sigaction) {
      earlier.sa_sigaction(signal, info, context);
      return;
    }
  } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
    earlier.sa_handler(signal);
    return;
  }
  // The system's own answer, when the read is tried again on return.
  ::signal(SIGBUS, SIG_DFL);
}

void AnswerBusErrors() {
  static std::once_flag once;
  std::call_once(once, [] {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction answer {};
    answer.sa_sigaction = AnswerBusError;
    answer.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&answer.sa_mask);
    ::sigaction(SIGBUS, &answer, &earlier);
  });
}

}  // namespace

MappedFile::MappedFile(const std::string& native) {
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return;
  }
  for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
    bool free = false;
    if (slots[static_cast<size_t>(i)].taken.compare_exchange_strong(free, true)) {
      slot_ = i;
      break;
    }
  }
  if (slot_ < 0) {  // as many mappings open as are watched: read the usual way
    ::close(fd);
    return;
  }
  AnswerBusErrors();
  const auto size = static_cast<std::size_t>(st.st_size);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  Slot& s = slots[static_cast<size_t>(slot_)];
  if (data == MAP_FAILED) {
    s.taken.store(false, std::memory_order_release);
    slot_ = -1;
    return;
  }
  data_ = static_cast<const char*>(data);
  size_ = size;
  s.changed.store(false, std::memory_order_relaxed);
  s.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
  s.end.store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_release);
  ::madvise(data, size, MADV_SEQUENTIAL);
}

MappedFile::~MappedFile() {
  if (slot_ < 0) return;
  Slot& s = slots[static_cast<size_t>(slot_)];
  s.begin.store(0, std::memory_order_release);
  s.end.store(0, std::memory_order_release);
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  s.taken.store(false, std::memory_order_release);
}

bool MappedFile::Changed() const {
  return slot_ >= 0 && slots[static_cast<size_t>(slot_)].changed.load(std::memory_order_acquire);
}

}  // namespace fileops
