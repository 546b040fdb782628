#include "StackSymbols.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct StackElfSymbol {
    uint64_t value; // link-time address
    uint64_t size;
    uint32_t name;  // offset in the string table
};

// The functions of one ELF file by link-time address, read from its symbol
// table (the full one when the file keeps it, else the exported one). The
// file stays mapped, so a name is a pointer into it. Plain system calls
// only: the program's table is read on a thread of its own, which may still
// run while the process ends.
class StackModuleSymbols {
public:
    explicit StackModuleSymbols(const std::string &path);
    ~StackModuleSymbols();
    StackModuleSymbols(const StackModuleSymbols &) = delete;
    StackModuleSymbols &operator=(const StackModuleSymbols &) = delete;
    // The mangled name of the function that holds the link-time address and
    // the offset into it; null when none. Allocates nothing.
    const char *find(uint64_t address, uint64_t &offset) const;
    bool hasLines() const { return m_hasLines; }

private:
    void *m_map = MAP_FAILED;
    size_t m_mapSize = 0;
    const char *m_strings = nullptr;
    uint64_t m_stringsSize = 0;
    std::vector<StackElfSymbol> m_symbols;
    bool m_hasLines = false;
};

StackModuleSymbols::StackModuleSymbols(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) >= sizeof(Elf64_Ehdr)) {
        m_mapSize = size_t(st.st_size);
        m_map = ::mmap(nullptr, m_mapSize, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (m_map == MAP_FAILED) return;
    const uint64_t size = m_mapSize;
    const auto *data = static_cast<const uchar *>(m_map);
    const auto inFile = [size](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
    const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(data);
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return;
    if (eh->e_shoff == 0 || eh->e_shentsize != sizeof(Elf64_Shdr) ||
        !inFile(eh->e_shoff, uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr)))
        return;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(data + eh->e_shoff);
    const char *sectionNames = nullptr;
    uint64_t sectionNamesSize = 0;
    if (eh->e_shstrndx < eh->e_shnum && inFile(sections[eh->e_shstrndx].sh_offset, sections[eh->e_shstrndx].sh_size)) {
        sectionNames = reinterpret_cast<const char *>(data + sections[eh->e_shstrndx].sh_offset);
        sectionNamesSize = sections[eh->e_shstrndx].sh_size;
    }
    const Elf64_Shdr *symtab = nullptr;
    const Elf64_Shdr *dynsym = nullptr;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr &s = sections[i];
        if (s.sh_type == SHT_SYMTAB) symtab = &s;
        if (s.sh_type == SHT_DYNSYM) dynsym = &s;
        if (sectionNames && s.sh_name < sectionNamesSize &&
            std::strncmp(sectionNames + s.sh_name, ".debug_line", sectionNamesSize - s.sh_name) == 0)
            m_hasLines = true;
    }
    const Elf64_Shdr *table = symtab ? symtab : dynsym;
    if (!table || table->sh_link >= eh->e_shnum || table->sh_entsize != sizeof(Elf64_Sym) ||
        !inFile(table->sh_offset, table->sh_size))
        return;
    const Elf64_Shdr &strings = sections[table->sh_link];
    // A string table that does not end its last name is not to be trusted.
    if (strings.sh_size == 0 || !inFile(strings.sh_offset, strings.sh_size) ||
        data[strings.sh_offset + strings.sh_size - 1] != 0)
        return;
    m_strings = reinterpret_cast<const char *>(data + strings.sh_offset);
    m_stringsSize = strings.sh_size;
    const auto *symbols = reinterpret_cast<const Elf64_Sym *>(data + table->sh_offset);
    const size_t count = table->sh_size / sizeof(Elf64_Sym);
    m_symbols.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Elf64_Sym &s = symbols[i];
        const int type = ELF64_ST_TYPE(s.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_value == 0 ||
            s.st_name == 0 || s.st_name >= m_stringsSize)
            continue;
        m_symbols.push_back({s.st_value, s.st_size, s.st_name});
    }
    std::sort(m_symbols.begin(), m_symbols.end(),
              [](const StackElfSymbol &a, const StackElfSymbol &b) { return a.value < b.value; });
}

StackModuleSymbols::~StackModuleSymbols()
{
    if (m_map != MAP_FAILED) ::munmap(m_map, m_mapSize);
}

const char *StackModuleSymbols::find(uint64_t address, uint64_t &offset) const
{
    auto it = std::upper_bound(m_symbols.begin(), m_symbols.end(), address,
                               [](uint64_t a, const StackElfSymbol &s) { return a < s.value; });
    if (it == m_symbols.begin()) return nullptr;
    --it;
    if (it->size > 0 && address >= it->value + it->size) return nullptr;
    offset = address - it->value;
    return m_strings + it->name;
}

// The loaded module that holds an address: its file and its load bias.
struct StackModule {
    QString path;
    uintptr_t bias = 0;
};

bool stackModuleOf(const void *address, StackModule &module)
{
    struct Search {
        uintptr_t address;
        const char *name = nullptr;
        uintptr_t bias = 0;
        bool found = false;
    } search{reinterpret_cast<uintptr_t>(address)};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto &s = *static_cast<Search *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &ph = info->dlpi_phdr[i];
                const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                if (ph.p_type == PT_LOAD && s.address >= start && s.address < start + ph.p_memsz) {
                    s.name = info->dlpi_name;
                    s.bias = info->dlpi_addr;
                    s.found = true;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.found) return false;
    // The program itself has no name in the list.
    module.path = search.name && *search.name ? QString::fromLocal8Bit(search.name)
                                              : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    module.bias = search.bias;
    return true;
}

std::mutex &stackModulesMutex()
{
    static std::mutex m;
    return m;
}

const StackModuleSymbols &stackModuleSymbols(const QString &path)
{
    static std::map<QString, std::unique_ptr<StackModuleSymbols>> modules;
    std::unique_ptr<StackModuleSymbols> &entry = modules[path];
    if (!entry) entry = std::make_unique<StackModuleSymbols>(QFile::encodeName(path).toStdString());
    return *entry;
}

QString stackDemangle(const char *name)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                                &std::free);
    return QString::fromLocal8Bit(status == 0 && demangled ? demangled.get() : name);
}

// "file:line" of link-time addresses of a module with line information,
// from addr2line when the system has it; empty entries where unknown.
QStringList stackLines(const QString &path, const std::vector<uint64_t> &addresses)
{
    static const QString addr2line = QStandardPaths::findExecutable(QStringLiteral("addr2line"));
    if (addr2line.isEmpty() || addresses.empty()) return {};
    QStringList args{QStringLiteral("-e"), path};
    for (uint64_t a : addresses) args << QStringLiteral("0x%1").arg(a, 0, 16);
    QProcess p;
    p.start(addr2line, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    // One line per address: "file:line", "??:0" or "??:?" when unknown,
    // sometimes followed by " (discriminator n)".
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString place = line.trimmed().section(QLatin1Char(' '), 0, 0);
        lines << (place.startsWith(QStringLiteral("??")) || place.endsWith(QStringLiteral(":?")) ? QString()
                                                                                                 : QFileInfo(place).fileName());
    }
    return lines;
}

// The program's own symbols for a signal handler, prepared once and never freed.
std::atomic<const StackModuleSymbols *> g_programSymbols{nullptr};
uintptr_t g_programBias = 0;
// While a background thread reads them (PrepareProgramSymbolsInBackground).
std::atomic<bool> g_programSymbolsPending{false};
std::atomic<pthread_t> g_programSymbolsReader{};

} // namespace

QStringList SymbolizeStack(const std::vector<void *> &addresses)
{
    struct Frame {
        uintptr_t address;
        StackModule module;
        bool known = false;
        QString name;
        uint64_t offset = 0;
        QString line;
    };
    std::vector<Frame> frames;
    std::map<QString, std::vector<size_t>> withLines; // module path: frames to ask addr2line about
    {
        const std::lock_guard<std::mutex> lock(stackModulesMutex());
        for (void *a : addresses) {
            Frame f{reinterpret_cast<uintptr_t>(a), {}};
            // A return address: the call lies just before it.
            const void *pc = static_cast<const char *>(a) - 1;
            if (stackModuleOf(pc, f.module)) {
                f.known = true;
                const StackModuleSymbols &symbols = stackModuleSymbols(f.module.path);
                const uint64_t linkAddress = reinterpret_cast<uintptr_t>(pc) - f.module.bias;
                if (const char *name = symbols.find(linkAddress, f.offset)) {
                    f.name = stackDemangle(name);
                    ++f.offset; // from the return address, as the raw frames count
                }
                if (symbols.hasLines()) withLines[f.module.path].push_back(frames.size());
            }
            frames.push_back(std::move(f));
        }
    }
    for (const auto &[path, indexes] : withLines) {
        std::vector<uint64_t> linkAddresses;
        for (size_t i : indexes) linkAddresses.push_back(frames[i].address - 1 - frames[i].module.bias);
        const QStringList lines = stackLines(path, linkAddresses);
        for (size_t k = 0; k < indexes.size() && k < size_t(lines.size()); ++k) frames[indexes[k]].line = lines[qsizetype(k)];
    }
    QStringList out;
    for (const Frame &f : frames) {
        QString text = QStringLiteral("0x%1 ").arg(f.address, 16, 16, QLatin1Char('0'));
        if (!f.name.isEmpty())
            text += f.name + QStringLiteral("+0x%1").arg(f.offset, 0, 16);
        else if (f.known)
            text += QStringLiteral("?? (+0x%1)").arg(f.address - f.module.bias, 0, 16);
        else
            text += QStringLiteral("??");
        if (!f.line.isEmpty()) text += QStringLiteral(" (") + f.line + QLatin1Char(')');
        if (f.known) text += QStringLiteral(" [") + QFileInfo(f.module.path).fileName() + QLatin1Char(']');
        out << text;
    }
    return out;
}

void PrepareProgramSymbols()
{
    static std::once_flag once;
    std::call_once(once, [] {
        StackModule program;
        if (!stackModuleOf(reinterpret_cast<const void *>(&PrepareProgramSymbols), program)) return;
        g_programBias = program.bias;
        // Kept for the rest of the process: a crash may come at any time, also during the exit.
        g_programSymbols.store(new StackModuleSymbols(QFile::encodeName(program.path).toStdString()),
                               std::memory_order_release);
    });
}

void PrepareProgramSymbolsInBackground()
{
    if (g_programSymbols.load(std::memory_order_acquire) || g_programSymbolsPending.exchange(true)) return;
    std::thread([] {
        g_programSymbolsReader.store(pthread_self());
        PrepareProgramSymbols();
        g_programSymbolsPending.store(false, std::memory_order_release);
    }).detach();
}

const char *ProgramSymbolAt(const void *address, uintptr_t &offset)
{
    // A crash while the table is still being read waits for it a little,
    // unless the crash is in the reading itself.
    if (g_programSymbolsPending.load(std::memory_order_acquire) &&
        !pthread_equal(g_programSymbolsReader.load(), pthread_self()))
        for (int i = 0; i < 2000 && g_programSymbolsPending.load(std::memory_order_acquire); ++i) {
            timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    const StackModuleSymbols *symbols = g_programSymbols.load(std::memory_order_acquire);
    const auto a = reinterpret_cast<uintptr_t>(address);
    if (!symbols || a < g_programBias) return nullptr;
    uint64_t off = 0;
    const char *name = symbols->find(a - g_programBias, off);
    offset = uintptr_t(off);
    return name;
}
