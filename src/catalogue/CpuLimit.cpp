/*
 * Works out how many processors' worth of time the process's control groups allow, with 0 for no
 * limit found. The membership text is taken line by line, each group that concerns the processor
 * is followed up to its root, and the smallest quota met on the way wins. Text that is absent or
 * does not parse counts as no limit, and bulkWorkThreads() then keeps Qt's count.
 */
#include "catalogue/CpuLimit.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {
std::string fileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which both parsers turn into 0.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Processors' worth of quota in period, rounded up; 0 for none or nonsense.
unsigned processorsOf(long long quota, long long period)
{
    if (quota <= 0 || period <= 0) {
        return 0;
    }
    // 150000 in 100000 gives 2: a part of a processor counts as a whole one, so a real limit never
    // becomes 0.
    return static_cast<unsigned>((quota + period - 1) / period);
}

unsigned fromCpuMax(const std::string& text)
{
    std::istringstream in(text);
    std::string quota;
    // The quota is read as a word because it may be "max", which means no limit.
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max") {
        return 0;
    }
    try {
        return processorsOf(std::stoll(quota), period);
    } catch (const std::exception&) {
        return 0;
    }
}

// A quota of -1, the kernel's mark for no limit, ends as 0 in processorsOf().
unsigned fromCfs(const std::string& folder)
{
    std::istringstream quotaText(fileText(folder + "/cpu.cfs_quota_us"));
    std::istringstream periodText(fileText(folder + "/cpu.cfs_period_us"));
    long long quota = 0;
    long long period = 0;
    if (!(quotaText >> quota) || !(periodText >> period)) {
        return 0;
    }
    return processorsOf(quota, period);
}

bool namesCpuController(const std::string& controllers)
{
    std::istringstream in(controllers);
    std::string name;
    while (std::getline(in, name, ',')) {
        // Whole names are compared, so "cpu,cpuacct" matches but "cpuset" does not.
        if (name == "cpu") {
            return true;
        }
    }
    return false;
}
} // namespace

unsigned cgroupCpuLimit(const std::string& cgroupRoot, const std::string& selfCgroup)
{
    // Lines "id:controllers:path"; cgroup v2's has id 0 and no controllers. A limit of a group above the
    // process's own also holds, so every group on the way up is read, and the smallest limit counts.
    unsigned limit = 0;
    const auto take = [&limit](unsigned found) {
        if (found != 0 && (limit == 0 || found < limit)) {
            limit = found;
        }
    };
    std::istringstream lines(selfCgroup);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        // Joined to base, such a path could lead out of it.
        if (path.find("..") != std::string::npos) {
            continue;
        }
        const bool v2 = id == "0" && controllers.empty();
        if (!v2 && !namesCpuController(controllers)) {
            continue;
        }
        const std::string base = v2 ? cgroupRoot : cgroupRoot + "/" + controllers;
        // "/a/b" is read as "/a/b", "/a", then base itself.
        for (;;) {
            const std::string folder = base + (path == "/" ? "" : path);
            take(v2 ? fromCpuMax(fileText(folder + "/cpu.max")) : fromCfs(folder));
            const size_t slash = path.rfind('/');
            if (path.empty() || path == "/" || slash == std::string::npos) {
                break;
            }
            path = slash == 0 ? "/" : path.substr(0, slash);
        }
    }
    return limit;
}

unsigned cgroupCpuLimit()
{
    // Read once, at the first call; later changes of the limit go unnoticed.
    static const unsigned limit = cgroupCpuLimit("/sys/fs/cgroup", fileText("/proc/self/cgroup"));
    return limit;
}
