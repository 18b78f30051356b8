#pragma once

#include <string>

// How many processors' worth of time the process's control group allows, rounded up: from cgroup v2's
// cpu.max or cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us, found through /proc/self/cgroup.
// 0 when no limit is set or none can be read. The files are looked for under cgroupRoot, and the groups
// are read from selfCgroup (the text of /proc/self/cgroup), so that a test can give its own.
unsigned cgroupCpuLimit(const std::string& cgroupRoot, const std::string& selfCgroup);
// The same for this process, read once.
unsigned cgroupCpuLimit();
