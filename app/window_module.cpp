#include "window_module.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WindowModule {
namespace {

bool readHeader(int fd, ElfW(Ehdr) &header)
{
    return ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header)
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
}

// What is wrong with the file that dlopen() would misreport: a module for
// another machine is "No such file" to it, and a segment past the end of a
// cut file faults (SIGBUS) when the loader reads it. Anything else wrong
// with it, dlopen() reports itself.
std::optional<std::string> problemBeforeLoading(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    ElfW(Ehdr) header{};
    std::optional<std::string> problem;
    if (::fstat(fd, &status) == 0 && readHeader(fd, header) && header.e_ident[EI_CLASS] == (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)) {
        ElfW(Ehdr) own{};
        const int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (self >= 0 && readHeader(self, own) && own.e_machine != header.e_machine)
            problem = "built for another kind of processor";
        if (self >= 0)
            ::close(self);
        if (!problem && header.e_phentsize == sizeof(ElfW(Phdr))) {
            const auto size = std::uint64_t(status.st_size);
            std::vector<ElfW(Phdr)> segments(header.e_phnum);
            const auto bytes = ssize_t(segments.size() * sizeof(ElfW(Phdr)));
            bool pastEnd = ::pread(fd, segments.data(), std::size_t(bytes), off_t(header.e_phoff)) != bytes;
            for (const ElfW(Phdr) &segment : segments)
                pastEnd = pastEnd || segment.p_offset > size || segment.p_filesz > size - segment.p_offset;
            if (pastEnd)
                problem = "the file is cut short";
        }
    }
    ::close(fd);
    return problem;
}

// The symbol that address is, by its name; none where it is another.
const ElfW(Sym) *symbolNamed(const void *address, const char *name)
{
    Dl_info info{};
    ElfW(Sym) *symbol = nullptr;
    if (!address || !::dladdr1(address, &info, reinterpret_cast<void **>(&symbol), RTLD_DL_SYMENT) || !symbol
        || !info.dli_sname || std::strcmp(info.dli_sname, name) != 0)
        return nullptr;
    return symbol;
}

// Whether address is the module's build identifier: a data object of
// exactly BUILD's size that holds BUILD. A function or a longer or shorter
// object of that name is not read as one.
bool isOwnBuild(const void *address)
{
    const ElfW(Sym) *symbol = symbolNamed(address, BUILD_NAME);
    // ELF32_ST_TYPE: the same for either class.
    return symbol && ELF32_ST_TYPE(symbol->st_info) == STT_OBJECT && symbol->st_size == sizeof BUILD
        && std::memcmp(address, BUILD, sizeof BUILD) == 0;
}

// Whether address is the entry as a function: data of that name, behind a
// copied identifier, would be called into.
bool isEntry(const void *address)
{
    const ElfW(Sym) *symbol = symbolNamed(address, ENTRY_NAME);
    return symbol && ELF32_ST_TYPE(symbol->st_info) == STT_FUNC;
}

} // namespace

std::variant<Qort5WindowMain *, std::string> load(const std::string &path)
{
    if (const std::optional<std::string> problem = problemBeforeLoading(path))
        return path + ": " + *problem;
    void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return std::string(::dlerror());
    void *entry = nullptr;
    if (isOwnBuild(::dlsym(module, BUILD_NAME)))
        entry = ::dlsym(module, ENTRY_NAME);
    // Left loaded: closing it would run more of a foreign module's code.
    if (!isEntry(entry))
        return path + ": not the window module built with this program";
    return reinterpret_cast<Qort5WindowMain *>(entry);
}

} // namespace WindowModule
