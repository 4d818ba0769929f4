// Controls of settings that belong to the installed printer, kept in its registry
// ("Settings:" values through ZplSettings): the three command prefixes, 7-bit data, reprint
// after error, missing-label detection, clock mode and update interval, the firmware version
// the driver writes for, and the media-feed actions at power-up and head close.
#pragma once

#include "ExtPrintPropertyControl.h"

class ULocale;

// Text of a prefix choice: the code in hexadecimal, ": ", then the character, or the name of
// a control character (in the framework's control-character form).
OString FormatPrefixOption(uint32_t code, const ULocale* locale);

// Whether a byte may be a command prefix at all: not one the command stream writes itself
// (CR, LF, STX, ETX, SI).
bool IsPrefixByteAllowed(int32_t value);
// Whether three prefixes can stand together: each allowed and no two equal.
bool ArePrefixesAllowed(int32_t format, int32_t control, int32_t hex);

class PropertyControl_Require7BitCompatibleData : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Require7BitCompatibleData;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// What the three prefix controls share: the value read at initialisation, and the check that
// keeps the prefixes apart.
class ExtCommandPrefixControl : public ExtPrintPropertyControl_DropList {
public:
    // Whether value may become this control's prefix: not a byte the command stream writes
    // itself (CR, LF, STX, ETX, SI) and not the choice of another prefix control (choices,
    // so two prefixes can swap in one apply). The pages ask the same before they apply.
    bool IsPrefixAllowed(int32_t value) const;
    int32_t GetReadValue() const { return m_readValue; }

protected:
    // The 255 items, the stored prefix selected and remembered.
    void InitializePrefix(uint8_t stored);
    // The choice to write: true only when it differs from the remembered value and is
    // allowed; it is then remembered.
    bool TakeChangedPrefix(uint8_t& value);

private:
    int32_t m_readValue = 0;
};

class PropertyControl_ControlPrefix : public ExtCommandPrefixControl {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::ControlPrefix;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_FormatPrefix : public ExtCommandPrefixControl {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::FormatPrefix;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_HexDataPrefix : public ExtCommandPrefixControl {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::HexDataPrefix;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_ReprintAfterError : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::ReprintAfterError;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_DetectMissingLabel : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::DetectMissingLabel;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_RTCTimeMode : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::RTCTimeMode;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_TimeInterval : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::TimeInterval;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_FirmwareVersion : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::FirmwareVersion;
    // Versions offered: 8 up to the highest.
    static const int32_t kVersionCount = 10;
    static const int32_t kHighestVersion = 17;
    int32_t GetReadValue() const { return m_readValue; }

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;

private:
    int32_t m_readValue = 0;
};

class PropertyControl_PowerUp : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::PowerUp;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_HeadClose : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::HeadClose;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
