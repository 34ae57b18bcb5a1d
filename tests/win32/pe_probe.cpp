// pe_probe.exe: what Windows itself reads from a program file, for the
// packaging tests (run under wine):
//   pe_probe version FILE     the version resource: "fixed A.B.C.D A.B.C.D" (file
//                             and product version), then NAME=VALUE for each string
//   pe_probe manifest FILE    the application manifest as the loader reads it:
//                             run level, supported systems, DPI settings, and
//                             each assembly it depends on ("dependency=IDENTITY")
//   pe_probe icon FILE ICO    exit status 0 when FILE's first icon holds exactly
//                             the images of the icon file ICO, byte for byte
// Exit status 1, with the reason on standard error, when there is nothing to read.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns 1 so that a caller can report and leave in one statement. The error code is read here,
// so call this right after the failing Windows call, before another one replaces it.
int fail(const char* what, const char* file) {
    std::fprintf(stderr, "pe_probe: %s: %s (error %lu)\n", file, what, GetLastError());
    return 1;
}

std::wstring wide(const char* s) {
    // With a length of -1 the count includes the terminator: "ab" gives 3, so the string gets 2
    // characters and the second call writes its zero over the string's own terminator. Text that
    // cannot be converted gives 0 and an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    return w;
}

int version(const char* file) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0) return fail("no version resource", file);
    // VerQueryValueA returns pointers into this block and copies nothing, so data must outlive
    // fixed, translations and every value below.
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(file, 0, size, data.data())) return fail("unreadable version resource", file);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return fail("no fixed version", file);
    std::printf("fixed %u.%u.%u.%u %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
                HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
    // The strings of the first language and code page that the resource lists.
    void* translations = nullptr;
    // One entry is two WORDs, language then code page, so fewer than 4 bytes hold no complete
    // pair.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &translations, &length) || length < 4)
        return fail("no translation", file);
    const WORD* translation = static_cast<const WORD*>(translations);
    const char* names[] = {"CompanyName",   "FileDescription", "FileVersion",     "InternalName",
                           "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                           "ProductVersion", "Comments",        "PrivateBuild",     "SpecialBuild"};
    for (const char* name : names) {
        char path[96];
        // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\ProductName. The
        // longest name here has 16 characters, which makes 42 bytes with the terminator, well
        // inside the buffer.
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
        char* value = nullptr;
        // A string that the resource lacks is left out of the output and is not an error.
        if (VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &length) && value)
            std::printf("%s=%s\n", name, value);
    }
    return 0;
}

int manifest(const char* file) {
    const std::wstring source = wide(file);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    // lpResourceName counts only when this flag is set. Without it the request would not point at
    // resource 1, where a program keeps its manifest.
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = source.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    // Failure is INVALID_HANDLE_VALUE and not null, so a plain test of the handle would miss it.
    if (context == INVALID_HANDLE_VALUE) return fail("no application manifest the loader accepts", file);

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    if (QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level, sizeof level, nullptr)) {
        const char* names[] = {"unspecified", "asInvoker", "highestAvailable", "requireAdministrator"};
        // The number indexes names, so a level beyond the four known ones prints "?" and does not
        // read past the array.
        std::printf("runLevel=%s\n", level.RunLevel < 4 ? names[level.RunLevel] : "?");
    }
    std::vector<char> buffer(4096);
    SIZE_T written = 0;
    if (QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer.data(), buffer.size(),
                     &written) &&
        written >= sizeof(DWORD)) {
        // An element is a GUID and a type; newer systems (and wine) add a
        // 64-bit MaxVersionTested, which also aligns the array to 8 bytes.
        DWORD count = 0;
        std::memcpy(&count, buffer.data(), sizeof count);
        // The size tells the two layouts apart. Two elements of 20 bytes (GUID and type) after a
        // 4-byte count make 44; with the 64-bit field, each takes 32 and starts after 8 bytes,
        // which makes 72.
        const std::size_t offset = written == 4 + count * 20 ? 4 : 8;
        const std::size_t stride = written == 4 + count * 20 ? 20 : 32;
        // The second condition keeps each element inside the bytes written, even if count promises
        // more.
        for (DWORD i = 0; i < count && offset + stride * (i + 1) <= written; ++i) {
            GUID g;
            DWORD type = 0;
            // Copied out with memcpy because the packed layout does not promise the alignment a
            // GUID pointer would need.
            std::memcpy(&g, buffer.data() + offset + stride * i, sizeof g);
            std::memcpy(&type, buffer.data() + offset + stride * i + sizeof g, sizeof type);
            if (type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
            std::printf("supportedOS={%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}\n", g.Data1, g.Data2,
                        g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                        g.Data4[7]);
        }
    }
    struct Setting {
        const wchar_t* space;
        const wchar_t* name;
    };
    const Setting settings[] = {{L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"},
                                {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"}};
    for (const Setting& s : settings) {
        wchar_t value[128];
        // The buffer length is in characters, not bytes. A setting that the manifest does not give
        // prints no line.
        if (QueryActCtxSettingsW(0, context, s.space, s.name, value, 128, &written))
            std::printf("%ls=%ls\n", s.name, value);
    }
    // The assemblies the context holds besides the program's own (index 1):
    // those its manifest depends on, as the loader found them.
    // The answers carry their strings after them: asked for their size first.
    SIZE_T size = 0;
    QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, nullptr, 0, &size);
    // At least the size of the structure, so that the cast below has a full header to read even if
    // the size query left 0.
    std::vector<char> details(std::max<SIZE_T>(size, sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION)));
    if (QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, details.data(), details.size(),
                     nullptr)) {
        const auto* detail = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(details.data());
        // Assembly indexes start at 1, so the last one equals the count: with a count of 3,
        // indexes 2 and 3 are printed.
        for (DWORD index = 2; index <= detail->ulAssemblyCount; ++index) {
            SIZE_T needed = 0;
            QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &needed);
            // An assembly whose details cannot be had is skipped, and the others are still listed.
            if (needed == 0) continue;
            std::vector<char> info(needed);
            if (!QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, info.data(),
                              info.size(), nullptr))
                continue;
            const auto* assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(info.data());
            if (assembly->lpAssemblyEncodedAssemblyIdentity)
                std::printf("dependency=%ls\n", assembly->lpAssemblyEncodedAssemblyIdentity);
        }
    }
    ReleaseActCtx(context);
    return 0;
}

#pragma pack(push, 2)
// One entry of the icon directory in a program's resources. It must be 14 bytes to match the
// stride used in icon(); with default packing, padding after id would make it 16.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Stores the first name through the pointer passed in found, then returns FALSE to end the
// enumeration. An integer id is held in the pointer value itself, so it stays usable after the
// callback returns.
BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPWSTR*>(found) = name;  // an integer id in every file here
    return FALSE;
}

// Copies the resource, so the result does not depend on the module staying loaded. A failure to
// find or load it gives an empty vector.
std::vector<unsigned char> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC r = FindResourceW(module, name, type);
    HGLOBAL h = r ? LoadResource(module, r) : nullptr;
    const auto* p = h ? static_cast<const unsigned char*>(LockResource(h)) : nullptr;
    return p ? std::vector<unsigned char>(p, p + SizeofResource(module, r)) : std::vector<unsigned char>{};
}

int icon(const char* file, const char* icoFile) {
    std::ifstream in(icoFile, std::ios::binary);
    const std::vector<unsigned char> ico{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Little-endian reads: bytes 0x20 0x01 give 0x0120, or 288. The result is widened to size_t so
    // that dword can shift the high half by 16 without overflowing an int.
    const auto word = [&](std::size_t at) { return std::size_t(ico[at] | ico[at + 1] << 8); };
    const auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    if (ico.size() < 6 || word(2) != 1) return fail("not an icon file", icoFile);
    std::vector<std::vector<unsigned char>> wanted;
    for (std::size_t i = 0; i < word(4); ++i) {
        const std::size_t entry = 6 + 16 * i, bytes = dword(entry + 8), offset = dword(entry + 12);
        if (entry + 16 > ico.size() || offset + bytes > ico.size()) return fail("a broken icon file", icoFile);
        // Only the image bytes are kept, since the entries of an icon file and of a resource
        // differ: the first ends in a file offset, the second in a resource id.
        wanted.emplace_back(ico.begin() + long(offset), ico.begin() + long(offset + bytes));
    }

    HMODULE module =
        LoadLibraryExW(wide(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return fail("cannot be read", file);
    LPWSTR group = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, firstName, LONG_PTR(&group));
    // firstName stops the enumeration early, which makes EnumResourceNamesW return false even on
    // success, so group is tested instead.
    if (!group) return fail("no icon", file);
    const std::vector<unsigned char> dir = resourceBytes(module, group, MAKEINTRESOURCEW(14));
    const std::size_t count = dir.size() >= 6 ? std::size_t(dir[4] | dir[5] << 8) : 0;
    // A different count already fails, but the loop still runs so that each unmatched image is
    // named as well.
    int status = count == wanted.size() ? 0 : 1;
    if (status)
        std::fprintf(stderr, "pe_probe: %s: %zu images in its icon, %zu in %s\n", file, count, wanted.size(), icoFile);
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= dir.size(); ++i) {
        GroupIconEntry e;
        std::memcpy(&e, dir.data() + 6 + 14 * i, sizeof e);
        // The directory holds only ids; the pixels are in a separate resource of type 3 (RT_ICON)
        // under that id.
        const std::vector<unsigned char> image = resourceBytes(module, MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(3));
        bool found = false;
        // Compared with every wanted image, so the order in the two files does not matter.
        for (const auto& w : wanted) found = found || w == image;
        if (!found) {
            std::fprintf(stderr, "pe_probe: %s: icon image %u (%ux%u) is not one of %s\n", file, e.id, e.width,
                         e.height, icoFile);
            status = 1;
        }
    }
    FreeLibrary(module);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Each mode needs its exact number of arguments; anything else falls through to the usage text
    // and exit status 2, apart from the 1 that fail returns.
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "version" && argc == 3) return version(argv[2]);
    if (what == "manifest" && argc == 3) return manifest(argv[2]);
    if (what == "icon" && argc == 4) return icon(argv[2], argv[3]);
    std::fprintf(stderr, "usage: pe_probe version FILE | manifest FILE | icon FILE ICO\n");
    return 2;
}
