#include "diagnostics/system_report/section.h"
#include "diagnostics/system_report/system_report.h"

#include <QSysInfo>

#include <sched.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

constexpr unsigned kExtended = 0x80000000;

// The processor's answer to a CPUID question. All zeros when it has none.
struct Leaf {
    explicit Leaf([[maybe_unused]] unsigned number, [[maybe_unused]] unsigned subLeaf = 0)
    {
#if defined(__x86_64__) || defined(__i386__)
        exists = __get_cpuid_count(number, subLeaf, &eax, &ebx, &ecx, &edx) != 0;
#endif
    }

    bool exists = false;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
};

constexpr unsigned Bits(unsigned word, int first, int last)
{
    return word >> first & ((2U << (last - first)) - 1);
}

std::string Characters(std::initializer_list<unsigned> words)
{
    std::string text;
    for (const unsigned word : words) {
        for (int bit = 0; bit < 32; bit += 8) {
            if (const auto character = static_cast<char>(word >> bit))
                text += character;
        }
    }
    return text;
}

struct FeatureWord {
    unsigned leaf;
    unsigned Leaf::*word;
    std::vector<std::pair<int, const char*>> names; // by bit
};

const FeatureWord kFeatures[] = {
    {1,
     &Leaf::ecx,
     {
         {0, "SSE3 New Instructions"},
         {3, "MONITOR/MWAIT"},
         {4, "CPL Qualified Debug Store"},
         {5, "Virtual Machine Extensions"},
         {7, "Enhanced Intel SpeedStep Technology"},
         {8, "Thermal Monitor 2"},
         {9, "Supplemental Streaming SIMD Extensions 3"},
         {10, "L1 Context ID"},
         {13, "CMPXCHG16B Instruction"},
         {14, "xTPR Update Control"},
         {15, "Perf\\Debug Capability MSR"},
         {19, "SSE4.1 Extensions"},
         {20, "SSE4.2 Extensions"},
         {23, "PPOPCNT Instruction"},
     }},
    {1,
     &Leaf::edx,
     {
         {0, "x87 FPU On Chip"},
         {1, "Virtual-8086 Mode Enhancement"},
         {2, "Debugging Extensions"},
         {3, "Page Size Extensions"},
         {4, "Time Stamp Counter"},
         {5, "RDMSR and WRMSR Support"},
         {6, "Physical Address Extensions"},
         {7, "Machine Check Exception"},
         {8, "CMPXCHG8B Instruction"},
         {9, "APIC On Chip"},
         {10, "Unknown1"},
         {11, "SYSENTER and SYSEXIT"},
         {12, "Memory Type Range Registers"},
         {13, "PTE Global Bit"},
         {14, "Machine Check Architecture"},
         {15, "Conditional Move/Compare Instruction"},
         {16, "Page Attribute Table"},
         {17, "36-bit Page Size Extension"},
         {18, "Processor Serial Number"},
         {19, "CFLUSH Extension"},
         {20, "Unknown2"},
         {21, "Debug Store"},
         {22, "Thermal Monitor and Clock Ctrl"},
         {23, "MMX Technology"},
         {24, "FXSAVE/FXRSTOR"},
         {25, "SSE Extensions"},
         {26, "SSE2 Extensions"},
         {27, "Self Snoop"},
         {28, "Multithreading Technology"},
         {29, "Thermal Monitor"},
         {30, "Unknown4"},
         {31, "Pending Break Enable"},
     }},
    {kExtended + 1,
     &Leaf::ecx,
     {
         {0, "LAHF/SAHF in 64-bit mode"},
         {1, "Core multi-processing legacy mode"},
         {2, "Secure Virtual Machine"},
         {3, "Extended APIC Register Space"},
         {4, "AltMovCr8"},
         {5, "LZCNT instruction"},
         {6, "SSE4A (EXTRQ, INSERTQ, MOVNTSD, MOVNTSS)"},
         {7, "Misaligned SSE mode"},
         {8, "PREFETCH and PREFETCHW Instructions"},
         {12, "SKINIT and DEV support"},
     }},
    {kExtended + 1,
     &Leaf::edx,
     {
         {11, "SYSCALL/SYSRET in 64-bit mode"},
         {20, "Execute Disable Bit"},
         {22, "Extensions to MMX Instructions"},
         {25, "FFXSR"},
         {26, "1GB page support"},
         {27, "RDTSCP instruction"},
         {29, "64 bit Technology"},
         {30, "3Dnow Ext"},
         {31, "3Dnow! instructions"},
     }},
    {kExtended + 0x0A,
     &Leaf::edx,
     {
         {0, "Nested Paging"},
         {1, "LBR Visualization"},
     }},
    {kExtended + 0x1A,
     &Leaf::eax,
     {
         {0, "FP128 optimization"},
         {1, "MOVU Optimization"},
     }},
};

void PrintNames(const Section& line)
{
    if (Leaf(kExtended + 4).exists) {
        std::string brand;
        for (const Leaf& part : {Leaf(kExtended + 2), Leaf(kExtended + 3), Leaf(kExtended + 4)})
            brand += Characters({part.eax, part.ebx, part.ecx, part.edx});
        line("CPU Brand:               %s", brand);
    }
    if (const Leaf vendor(0); vendor.exists)
        line("CPU Info                 %s", Characters({vendor.ebx, vendor.edx, vendor.ecx}));
    const std::string architecture = QSysInfo::currentCpuArchitecture().toStdString();
    line("CPU Architecture:        %s", architecture == "x86_64" ? "x64"
                                        : architecture == "i386" ? "x86"
                                                                 : architecture);
}

void PrintSystemView(const Section& line)
{
    line("Number of Processors:    %u", sysconf(_SC_NPROCESSORS_ONLN));
    line("Page size:               %u", sysconf(_SC_PAGESIZE));
    if (cpu_set_t usable; sched_getaffinity(0, sizeof usable, &usable) == 0) {
        std::uint64_t mask = 0;
        for (int cpu = 0; cpu < 64; ++cpu)
            mask |= std::uint64_t{CPU_ISSET(cpu, &usable)} << cpu;
        line("Active processor mask:   %u", mask);
    }
}

void PrintIdentity(const Section& line)
{
    if (const Leaf cache(kExtended + 6); cache.exists) {
        line("Cache Line Size:         %d", Bits(cache.ecx, 0, 7));
        line("L2 Associativity:        %d", Bits(cache.ecx, 12, 15));
        line("Cache Size:              %dK", Bits(cache.ecx, 16, 31));
    }
    const Leaf leaf(1);
    const bool multithreading = Bits(leaf.edx, 28, 28);
    const std::pair<const char*, unsigned> values[] = {
        {"Stepping ID:             ", Bits(leaf.eax, 0, 3)},
        {"Model:                   ", Bits(leaf.eax, 4, 7)},
        {"Family:                  ", Bits(leaf.eax, 8, 11)},
        {"Processor Type:          ", Bits(leaf.eax, 12, 13)},
        {"Extended model:          ", Bits(leaf.eax, 16, 19)},
        {"Extended family:         ", Bits(leaf.eax, 20, 27)},
        {"Brand Index:             ", Bits(leaf.ebx, 0, 7)},
        {"CLFLUSH cache line size: ", Bits(leaf.ebx, 8, 15) * 8},
        {"Logical Processor Count: ", multithreading ? Bits(leaf.ebx, 16, 23) : 0},
        {"APIC Physical ID:        ", Bits(leaf.ebx, 24, 31)},
    };
    for (const auto& [label, value] : values) {
        if (value != 0)
            line("%s%d", label, value);
    }
}

void PrintFeatures(const Section& line)
{
    bool first = true;
    for (const FeatureWord& features : kFeatures) {
        const unsigned word = Leaf(features.leaf).*features.word;
        for (const auto& [bit, name] : features.names) {
            if (!Bits(word, bit, bit))
                continue;
            if (std::exchange(first, false))
                line("The following features are supported:");
            line("\t%s", name);
        }
    }
}

void PrintCaches(const Section& line)
{
    constexpr const char* kTypes[] = {"Null", "Data Cache", "Instruction Cache", "Unified Cache", "Unknown"};
    constexpr unsigned kMostCaches = 32;
    for (unsigned index = 0; index < kMostCaches; ++index) {
        const Leaf cache(4, index);
        if (Bits(cache.eax, 4, 7) == 0)
            break;
        if (index == 0)
            line("Number of Cores:         %d", Bits(cache.eax, 26, 31) + 1);
        line("ECX Index:               %d", index);
        line(" Type:                   %s", kTypes[std::min(Bits(cache.eax, 0, 4), 4U)]);
        line(" Level:                  %d", Bits(cache.eax, 5, 7));
        line(Bits(cache.eax, 8, 8) ? " Self Initializing" : " Not Self Initializing");
        line(Bits(cache.eax, 9, 9) ? " Is Fully Associative" : " Is Not Fully Associative");
        line(" Max Threads:            %d", Bits(cache.eax, 14, 25) + 1);
        line(" System Line Size:       %d", Bits(cache.ebx, 0, 11) + 1);
        line(" Physical Line Partitions:%d", Bits(cache.ebx, 12, 21) + 1);
        line(" Ways of Associativity:  %d", Bits(cache.ebx, 22, 31) + 1);
        line(" Number of Sets:         %d", cache.ecx + 1);
    }
}

} // namespace

void PrintCpuInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "CPU TYPE", 9);
    for (const auto print : {PrintNames, PrintSystemView, PrintIdentity, PrintFeatures, PrintCaches})
        print(line);
}
