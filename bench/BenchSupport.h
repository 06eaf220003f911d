// Helpers of the benchmark programs besides timing: the platform they run
// their windows on, and the memory they hold.
#pragma once

#include <cstdlib>
#include <fstream>
#include <unistd.h>

// Windows go to the offscreen platform unless QT_QPA_PLATFORM names one;
// called before the QApplication is made.
inline void OffscreenUnlessChosen()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The program's resident memory now, in MB.
inline double ResidentMegabytes()
{
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0;
    long Resident = 0;
    Statm >> Pages >> Resident;
    return static_cast<double>(Resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}
