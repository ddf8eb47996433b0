// Live regions: controls whose appearance a screen reader announces as it
// happens, without the focus moving there. The polite setting is made
// through oleacc's property services, with COM loaded the first time it is
// needed, not imported: the program starts without it, and a system
// without it only announces less.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "toolkit/LibraryFunction.h"

namespace quantilo::toolkit {

// oleacc's property services, and UI Automation's LiveSetting property with
// its value Polite, which its headers lack.
inline constexpr CLSID kAccPropServices{0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
inline constexpr IID kIAccPropServices{0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
inline constexpr GUID kLiveSettingProperty{0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
inline constexpr LONG kPolite = 1;

// Makes the control a polite live region (UI Automation's LiveSetting),
// announced once the reader has finished what it is saying. Where the
// system cannot, the control is still announced by its event. Inline, as
// at its one caller: a function of its own would cost the program more in
// unwinding tables than in code.
[[gnu::always_inline]] inline void MakePoliteLiveRegion(HWND control) noexcept {
    // COM stays initialised and loaded for the run, and oleacc with it:
    // the setting is the window's as long as the window lives.
    const HMODULE ole32 = LoadLibraryA("ole32.dll");
    if (ole32 == nullptr) return;
    const auto initialize = LibraryFunction<decltype(CoInitialize)>(ole32, "CoInitialize");
    const auto create = LibraryFunction<decltype(CoCreateInstance)>(ole32, "CoCreateInstance");
    if (initialize == nullptr || create == nullptr) return;
    // Initialised already in another model, COM serves as well: whether it
    // can be used, the creation tells.
    initialize(nullptr);
    IAccPropServices* services = nullptr;
    if (FAILED(create(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices,
                      reinterpret_cast<void**>(&services))))
        return;
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    // Wine answers E_NOTIMPL: the event alone announces the control there.
    services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
    services->Release();
}

// Tells screen readers that the live region has changed.
inline void RaiseLiveRegionChanged(HWND control) {
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace quantilo::toolkit
