#include "window_module.h"

#include "window_build_id.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's own ELF header, as the linker maps it: no file to read.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace WindowModule {
namespace {

const char *const NOT_OWN = "not the window module built with this program";

// Notes are small; a segment past this is no note of a module of ours.
constexpr std::uint64_t MAX_NOTES_BYTES = 64 * 1024;

bool readAt(int fd, void *into, std::size_t bytes, std::uint64_t offset)
{
    return ::pread(fd, into, bytes, off_t(offset)) == ssize_t(bytes);
}

// Whether the notes hold the GNU build ID that the module linked with the
// program has.
bool holdsOwnBuildId(std::string_view notes)
{
    const auto padded = [](std::uint64_t size) { return (size + 3) & ~std::uint64_t{3}; };
    while (notes.size() >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) header{};
        std::memcpy(&header, notes.data(), sizeof header);
        notes.remove_prefix(sizeof header);
        const std::uint64_t nameBytes = padded(header.n_namesz);
        const std::uint64_t descriptionBytes = padded(header.n_descsz);
        if (nameBytes > notes.size() || descriptionBytes > notes.size() - nameBytes)
            return false;
        const std::string_view name = notes.substr(0, header.n_namesz);
        const std::string_view description = notes.substr(nameBytes, header.n_descsz);
        if (header.n_type == NT_GNU_BUILD_ID && name == std::string_view("GNU", 4))
            return description.size() == sizeof QORT5_WINDOW_BUILD_ID
                && std::memcmp(description.data(), QORT5_WINDOW_BUILD_ID, sizeof QORT5_WINDOW_BUILD_ID) == 0;
        notes.remove_prefix(nameBytes + descriptionBytes);
    }
    return false;
}

// What is wrong with the file, read with plain reads before dlopen() maps it
// and runs its constructors: none when it is a regular file, whole, for this
// machine, with the build ID of the module linked with the program.
std::optional<std::string> problemBeforeLoading(const std::string &path)
{
    // Not opened unless regular: opening a FIFO waits for a writer, and a
    // device may act on being opened.
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return "cannot open shared object file: " + std::generic_category().message(errno);
    if (!S_ISREG(status.st_mode))
        return std::string("not a regular file");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return "cannot open shared object file: " + std::generic_category().message(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Replaced by something else meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::string("not a regular file");

    ElfW(Ehdr) header{};
    if (!readAt(fd, &header, sizeof header, 0))
        return std::string("file too short");
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return std::string("invalid ELF header");
    if (header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
        || __ehdr_start.e_machine != header.e_machine)
        return std::string("built for another kind of processor");
    if (header.e_phentsize != sizeof(ElfW(Phdr)))
        return std::string(NOT_OWN);

    // A segment past the end of a cut file faults (SIGBUS) when the loader
    // reads it.
    const auto size = std::uint64_t(status.st_size);
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return std::string("the file is cut short");
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return std::string("the file is cut short");
    }
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_NOTE || segment.p_filesz > MAX_NOTES_BYTES)
            continue;
        std::string notes(segment.p_filesz, '\0');
        if (readAt(fd, notes.data(), notes.size(), segment.p_offset) && holdsOwnBuildId(notes))
            return std::nullopt;
    }
    return std::string(NOT_OWN);
}

// Whether address is the entry as a function: data of that name, in a file
// that copied the build ID, would be called into.
bool isEntry(const void *address)
{
    Dl_info info{};
    ElfW(Sym) *symbol = nullptr;
    return address && ::dladdr1(address, &info, reinterpret_cast<void **>(&symbol), RTLD_DL_SYMENT) && symbol
        && info.dli_sname
        && std::strcmp(info.dli_sname, ENTRY_NAME) == 0
        // ELF32_ST_TYPE: the same for either class.
        && ELF32_ST_TYPE(symbol->st_info) == STT_FUNC;
}

} // namespace

std::variant<Qort5WindowMain *, std::string> load(const std::string &path)
{
    if (const std::optional<std::string> problem = problemBeforeLoading(path))
        return path + ": " + *problem;
    // The module itself is linked with -z now, so dlopen() binds all of it
    // here and its GOT is made read-only all the same, as are Qt's libraries,
    // linked so too. RTLD_LAZY leaves only the libraries built for lazy
    // binding (X11, fontconfig and a dozen more) to bind each function on
    // its first call, as any program linked with them does; RTLD_NOW bound
    // their 1,500 functions before the window could start (2 M instructions,
    // a fortieth of its start-up).
    void *module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module)
        return std::string(::dlerror());
    void *entry = ::dlsym(module, ENTRY_NAME);
    // Left loaded: closing it would run more of a foreign module's code.
    if (!isEntry(entry))
        return path + ": " + NOT_OWN;
    return reinterpret_cast<Qort5WindowMain *>(entry);
}

} // namespace WindowModule
