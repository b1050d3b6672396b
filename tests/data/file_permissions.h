// Lets permission bits apply to a test run as root (CI runs as root): the
// calling thread gives up the capabilities that override them, and takes them
// back at the end of the scope.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace datatest {

class PermissionsApply {
 public:
  PermissionsApply() {
    if (::geteuid() != 0) {
      active_ = true;
      return;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, saved_) != 0) return;
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, saved_, sizeof reduced);
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (::syscall(SYS_capset, &header, reduced) != 0) return;
    dropped_ = true;
    active_ = true;
  }
  ~PermissionsApply() {
    if (!dropped_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &header, saved_);
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

  // False when the permissions could not be made to apply (the test skips).
  bool active() const { return active_; }

 private:
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
  bool active_ = false;
};

}  // namespace datatest
