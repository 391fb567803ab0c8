#pragma once

// The VST3 interface declarations (Debian's dpf-source, found through the include path the build sets) and
// the small helpers every part of the wrapper shares.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "travesty/audio_processor.h"
#include "travesty/base.h"
#include "travesty/bstream.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/events.h"
#include "travesty/factory.h"
#include "travesty/host.h"
#include "travesty/view.h"

// The three module entry points are the only symbols the bundle's library shows the host. The Windows
// build defines this as a dllexport (platform/vst3/CMakeLists.txt).
#ifndef TUBRIX_VST3_EXPORT
#define TUBRIX_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tubrix::vst3
{

// Mono and stereo in the host's speaker bits.
inline constexpr v3_speaker_arrangement kSpeakerMono = V3_SPEAKER_M;
inline constexpr v3_speaker_arrangement kSpeakerStereo = V3_SPEAKER_L | V3_SPEAKER_R;

inline bool SameId(const v3_tuid a, const v3_tuid b)
{
    return a && b && std::memcmp(a, b, sizeof(v3_tuid)) == 0;
}

// Copies text into a fixed character field, cut to fit, NUL-padded to the end.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

// UTF-8 into a fixed UTF-16 field, cut to fit on a whole character, NUL-padded. Malformed bytes become
// U+FFFD; characters beyond the basic plane take a surrogate pair.
void CopyUtf16(int16_t* field, std::size_t capacity, std::string_view utf8);

template <std::size_t N>
void CopyUtf16(int16_t (&field)[N], std::string_view utf8)
{
    CopyUtf16(field, N, utf8);
}

// A NUL-terminated UTF-16 text (at most `capacity` units read) back to UTF-8.
std::string Utf16ToUtf8(const int16_t* text, std::size_t capacity);

// Every interface the wrapper hands out is a pointer to one of these: the host sees a pointer to a table
// of functions, and the functions find their object through `owner`.
template <class Owner>
struct InterfaceSlot
{
    const void* table;
    Owner* owner;
};

template <class Owner>
Owner* OwnerOf(void* self)
{
    return self ? static_cast<InterfaceSlot<Owner>*>(self)->owner : nullptr;
}

} // namespace tubrix::vst3
