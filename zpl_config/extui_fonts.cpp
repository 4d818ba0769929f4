// extui: the start-up hook (default optional font, the ink-model thread, the Godex escape
// character), the ink-model thread and its query, and the font-download rules.
#include "extui.h"

#include "PrinterQuery.h"
#include "ZplSettings.h"
#include "extmodel.h"

#include "DriverSettings.h"
#include "FrameworkStrings.h"
#include "LocaleInfo.h"
#include "OExceptionHandler.h"
#include "OptionalFontManager.h"
#include "prtpage.h"

#include <process.h>

#include <new>

namespace {
// The default optional font and where its properties are.
const wchar_t kDefaultOptionalFont[] = L"Swiss Unicode";
const wchar_t kDefaultOptionalFontGroup[] = L"Printer";
const int kCountryCodeCharacters = 10;
const int kCodePageCharacters = 10;
// Code pages that choose the default optional font whatever the country (1252 does not).
const int kFontCodePages[] = {1250, 1251, 1253, 1254, 1255, 1256, 1257};
// Countries (ISO 3166 alpha-2) that choose it: Europe, Africa, the Middle East.
const wchar_t* const kEuropeanCountries[] = {L"AT", L"BE", L"CZ", L"DK", L"FI", L"FR", L"DE", L"GR",
                                             L"HU", L"IS", L"IE", L"IT", L"LI", L"LU", L"NL", L"NO",
                                             L"PL", L"PT", L"ES", L"SE", L"CH", L"GB"};
const wchar_t* const kAfricanCountries[] = {L"CD", L"CG", L"ZA", L"ZW", L"LY", L"MG", L"GN",
                                            L"CF", L"BW", L"TD", L"ET", L"LR", L"KE", L"MA"};
const wchar_t* const kMiddleEastCountries[] = {L"AM", L"AZ", L"BH", L"EG", L"GE", L"IR", L"IQ",
                                               L"IL", L"JO", L"KW", L"LB", L"OM", L"QA", L"SA",
                                               L"SY", L"TR", L"TM", L"AE", L"YE"};
// The counts catch a comma lost between two codes: adjacent literals join, so L"NO" L"PL" would
// become one entry, NOPL, and leave 21. A list that changes on purpose needs its number changed
// here too.
static_assert(sizeof(kEuropeanCountries) / sizeof(kEuropeanCountries[0]) == 22, "Europe");
static_assert(sizeof(kAfricanCountries) / sizeof(kAfricanCountries[0]) == 14, "Africa");
static_assert(sizeof(kMiddleEastCountries) / sizeof(kMiddleEastCountries[0]) == 19, "Middle East");

template <size_t N>
bool IsListed(const wchar_t* const (&list)[N], const OString& country) {
    for (const wchar_t* code : list)
        if (country.EqualsNoCase(code))
            return true;
    return false;
}

const char kInkModelQuery[] = "~H(IMM,I";
const char kInkModelKey[] = "^S(IMM,I";
// The key itself is 8 characters, so an offset of 9 also steps over the one character between the
// key and the letters.
const size_t kInkModelLetters = 9;  // offset of the two letters from the key's start
const uint8_t kInkModelGL = 0;
const uint8_t kInkModelOther = 1;
const uint32_t kInkThreadLogLevel = 9;

const int kKorrandNameLimit = 20;
const int kNameLimit = 8;
// Characters a DOS file name cannot hold.
const wchar_t kDosForbidden[] = L"\\/?:*\"><|";
const uint32_t kFontKindTrueType = FontDownloadValidateParameters::KindTrueType;

// Display text of an optional-font location letter.
uint32_t OptionalFontLocationTextId(wchar_t letter) {
    switch (letter) {
    case L'*':
        return IDS_LOCATION_ANY;
    case L'Z':
        return IDS_LOCATION_ROM;
    case L'R':
        return IDS_LOCATION_RAM;
    default:
        // Letters other than these three share the plain memory texts, where A, B and E have their
        // own and anything else reads as RAM.
        return extui::MemoryLocationTextId(letter);
    }
}

// Parts of a font-list line cut at ";", empty parts kept.
std::vector<OString> SplitFields(const OString& line) {
    std::vector<OString> parts;
    int start = 0;
    for (;;) {
        const int semicolon = line.Find(L';', start);
        if (semicolon < 0) {
            parts.push_back(line.Mid(start));
            return parts;
        }
        parts.push_back(line.Mid(start, semicolon - start));
        start = semicolon + 1;
    }
}
}  // namespace

// --- start-up hook and the ink-model thread --------------------------------------------

void extui::InitializePrinterInstance() {
    extmodel* model = GetExtModel();
    if (!model)
        return;
    if (model->SupportsInstalledFontOptions()) {
        std::unique_ptr<OptionalFontInfo> info(new OptionalFontInfo);
        if (SelectDefaultOptionalFont(*info)) {
            OStringArray groups;
            // The group is read before info.release() below, which leaves info null.
            groups.Add(info->GetOptionalFontGroup());
            OptionalFontManager& fonts = GetOptionalFontManager();
            fonts.Add(info.release());
            fonts.Save(model);
            model->SetExpansionFontGroups(groups);
        }
    }
    // The flag keeps a second call from starting another thread while one runs. Once it is clear,
    // a handle left from an earlier run is only closed, which frees the handle and does not stop a
    // thread.
    if ((model->IsCWC6xxxModel() || model->IsCWC4xxxModel()) && !m_inkThreadRunning.load()) {
        if (m_inkThread)
            CloseHandle(m_inkThread);
        // The port's sink is made here, on the UI thread, before the thread asks for it.
        IsPortReadable();
        // Set before the thread exists, because the thread clears it at its end. Set afterwards,
        // it could overwrite that clearing and stay true with no thread running, and no later call
        // would start one.
        m_inkThreadRunning = true;
        m_inkThread = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, &extui::CheckFirmwareInkModelThread, this, 0, nullptr));
        // _beginthreadex returns 0 on failure. No thread will then clear the flag, so it is taken
        // back here.
        if (!m_inkThread)
            m_inkThreadRunning = false;
    }
    if (model->IsGodexManufacturer()) {
        DriverSettings settings;
        settings.Load(model->GetRegistry());
        // Whatever escape character was loaded is replaced by 0 at every start-up on these models.
        settings.SetEscapeCharacter(0);
        settings.Save();
    }
}

// Either the ANSI code page or the country is enough. Croatia (HR) is in no list but is chosen by
// code page 1250; Japan with 932 matches neither and gets false. On false, info is left as it was.
bool extui::SelectDefaultOptionalFont(OptionalFontInfo& info) {
    const OString country =
        LocaleInfo::GetUserLocaleInfo(LOCALE_SISO3166CTRYNAME, kCountryCodeCharacters);
    const int codePage =
        LocaleInfo::GetUserLocaleInfo(LOCALE_IDEFAULTANSICODEPAGE, kCodePageCharacters).ToInt();
    bool selected = false;
    for (int cp : kFontCodePages)
        selected = selected || cp == codePage;
    selected = selected || IsListed(kEuropeanCountries, country) ||
               IsListed(kAfricanCountries, country) || IsListed(kMiddleEastCountries, country);
    if (!selected || !m_model)
        return false;
    auto property = [&](const wchar_t* name) {
        return m_model->GetFontPropertyValue(kDefaultOptionalFontGroup, kDefaultOptionalFont, name);
    };
    info.SetName(kDefaultOptionalFont);
    info.SetFontGroup(kDefaultOptionalFontGroup);
    info.SetDescription(property(L"Description"));
    info.SetType(property(L"Type"));
    info.SetCharacterSet(property(L"CharacterSet"));
    info.SetFileName(property(L"FileName"));
    info.SetOptionalFontGroup(property(L"~FontGroup"));
    info.SetLocation(property(L"Location")[0]);
    return true;
}

// Runs once per start: delay, take the stream's lock, ask, store the answer. Every path through
// the waits and the caught exceptions reaches the clearing of the running flag at the end.
unsigned __stdcall extui::CheckFirmwareInkModelThread(void* self) {
    extui* ui = static_cast<extui*>(self);
    // The stop event ends the start delay and the waits below at once.
    if (WaitForSingleObject(ui->m_stopEvent, kInkThreadDelayMs) == WAIT_TIMEOUT) {
        OExceptionHandler handler(L"extui::CheckFirmwareInkModelThread", kInkThreadLogLevel);
        handler.SetEventLog(ui->GetPrtUILog());
        // The stop event comes first on purpose: when both are signalled, WaitForMultipleObjects
        // reports the lowest index, so stopping wins and the mutex is not taken.
        HANDLE waits[2] = {ui->m_stopEvent, ui->m_streamLock};
        const DWORD got = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        // An abandoned mutex, whose owner ended without releasing it, still passes to this thread.
        // It counts as acquired and has to be released below like a normal one.
        if (got == WAIT_OBJECT_0 + 1 || got == WAIT_ABANDONED_0 + 1) {
            // An exception that left the thread function would end the process, and one that
            // skipped ReleaseMutex would keep the stream locked for other users while this thread
            // lived.
            try {
                uint8_t inkModel = 0;
                // The setting is written only after a usable reply. An unreadable port, a timeout
                // or a malformed answer leaves the stored ink model as it was.
                if (ui->IsPortReadable() && ui->QueryInkModel(inkModel))
                    ZplSettings(ui->GetPrinterRegistry()).SetInkModel(inkModel);
            } catch (const OException& failure) {
                handler.Handle(failure);
            } catch (const std::bad_alloc&) {
                // bad_alloc derives from std::exception, so its handler has to stand before the
                // general one to be reached.
                handler.OutOfMemory();
            } catch (const std::exception& failure) {
                handler.HandleStandardException(failure);
            }
            ReleaseMutex(ui->m_streamLock);
        }
        // The log comes from the UI object, so the handler lets go of it, and is itself destroyed
        // at the end of this block, before the flag below allows that object to go.
        handler.SetEventLog(nullptr);
    }
    // Last touch of the object: the destructor may run as soon as this is clear.
    ui->m_inkThreadRunning = false;
    return 0;
}

// The caller must hold the stream's lock, since the request and its reply share m_stream with the
// other queries. inkModel is written only when true is returned.
bool extui::QueryInkModel(uint8_t& inkModel) {
    const OString title = GetString(IDS_QUERY_PRINTER_INFORMATION);
    m_stream.QueryStart(title);
    // The reply has no end text of its own: the status object tells when it is whole.
    m_stream.QueryRequest(title, OString());
    m_stream << kInkModelQuery;
    m_stream.QueryEnd();
    if (!m_stream.QueryExecuteSilently(kInkQueryTimeoutMs))
        return false;
    std::string reply;
    if (!m_stream.QueryResponseString(title, reply))
        return false;
    // The key may stand anywhere, so framing ahead of it does no harm. Found at offset 1, it puts
    // the letters at 10 and 11, and the reply needs at least 12 characters.
    const size_t key = reply.find(kInkModelKey);
    // Both letters must be there: a short reply, whose framing follows at once, tells nothing.
    if (key == std::string::npos || reply.size() < key + kInkModelLetters + 2)
        return false;
    // Blanks and control bytes are refused, so a framing byte in a letter's place is not read as a
    // model. Bytes above 0x7F fail too: they are negative where char is signed and above '~' where
    // it is not.
    for (size_t i = key + kInkModelLetters; i < key + kInkModelLetters + 2; ++i)
        if (reply[i] <= ' ' || reply[i] > '~')
            return false;
    // The comparison is case-sensitive, and every printable pair other than "GL" counts as the
    // other model.
    inkModel = reply.compare(key + kInkModelLetters, 2, "GL") == 0 ? kInkModelGL : kInkModelOther;
    return true;
}

// --- font-download rules -------------------------------------------------------------------

uint32_t extui::MemoryLocationTextId(wchar_t letter) {
    // Only these capitals have their own text. R, a lower-case letter or an unknown one falls to
    // RAM.
    switch (letter) {
    case L'A':
        return IDS_LOCATION_CARD_A;
    case L'B':
        return IDS_LOCATION_CARD_B;
    case L'E':
        return IDS_LOCATION_FLASH;
    default:
        return IDS_LOCATION_RAM;
    }
}

int32_t extui::FontNameLimit() const {
    const extmodel* model = GetExtModel();
    // Without a model the shorter limit of 8 applies.
    return model && model->IsKorrandZPLLanguage() ? kKorrandNameLimit : kNameLimit;
}

// The name is cut at its first dot, so " my.font.ttf " gives "my", and ".ttf" gives an empty base
// and false. The limit applies after the cut: ARIAL123.TTF passes with 8 characters. base is
// overwritten even when the result is false.
bool extui::FontBaseName(const OString& name, OString& base) const {
    base = name.Trimmed();
    const int dot = base.Find(L'.');
    if (dot >= 0)
        base = base.Left(dot);
    return !base.IsEmpty() && base.GetLength() <= FontNameLimit();
}

bool extui::IsCommandSafeFontName(const OString& name) const {
    // Characters beyond Latin-1 become "?", which is refused too. An empty name is left to
    // the length rules.
    return name.IsEmpty() || m_stream.CheckObjectName(name.ToLatin1()).empty();
}

// Locations and LocationTexts are filled in step, so the same index in both describes one
// location. Entries are appended to what the caller passes, and without a model nothing is
// changed.
void extui::FontDownload_GetSettings(FontDownloadSettings& settings) {
    const extmodel* model = GetExtModel();
    if (!model)
        return;
    settings.Flags = 1;
    settings.MaxNameLength = FontNameLimit();
    const OString location = model->GetDefaultMemoryLocation();
    // A model that names no default location gets R.
    settings.DefaultLocation = location.IsEmpty() ? L'R' : location[0];
    OStringArray options;
    model->GetMemoryOptions(options);
    for (const OString& option : options) {
        settings.Locations.push_back(option[0]);
        settings.LocationTexts.Add(GetString(MemoryLocationTextId(option[0])));
    }
}

void extui::FontDownload_GetLocations(FontDownloadSettings& settings) {
    const extmodel* model = GetExtModel();
    if (!model)
        return;
    // This branch does not go through FontDownload_GetSettings, so Flags and MaxNameLength keep
    // the caller's values. Only B has a text of its own here; the other letters read as RAM.
    if (model->IsArgoxPPLZ()) {
        const OString location = model->GetDefaultOptionalFontLocation();
        if (!location.IsEmpty())
            settings.DefaultLocation = location[0];
        OStringArray options;
        model->GetMemoryOptions(options);
        for (const OString& option : options) {
            settings.Locations.push_back(option[0]);
            settings.LocationTexts.Add(
                GetString(option[0] == L'B' ? IDS_LOCATION_CARD_B : IDS_LOCATION_RAM));
        }
        return;
    }
    // Has to run before the optional-font part: it sets the model's general default location,
    // which the optional font's own default, if there is one, then replaces. The optional-font
    // locations follow the general ones in the list.
    FontDownload_GetSettings(settings);
    OStringArray options;
    model->GetOptionalFontMemoryOptions(options);
    for (const OString& option : options) {
        settings.Locations.push_back(option[0]);
        settings.LocationTexts.Add(GetString(OptionalFontLocationTextId(option[0])));
    }
    const OString location = model->GetDefaultOptionalFontLocation();
    if (!location.IsEmpty())
        settings.DefaultLocation = location[0];
}

// Builds the final file name and path, and changes parameters only on success. With Location E and
// a TrueType font, on a model that uses neither DOS names nor the FNT extension, "arial.ttf"
// becomes "ARIAL.TTF" and "E:ARIAL.TTF".
bool extui::FontDownload_ValidateName(FontDownloadValidateParameters& parameters) {
    const extmodel* model = GetExtModel();
    OString name;
    if (!model || !FontBaseName(parameters.FileName, name) || !IsCommandSafeFontName(name))
        return false;
    // DOS names keep their case and may hold anything outside the forbidden set.
    if (model->UsesDOSFontFileNames()) {
        for (int i = 0; i < name.GetLength(); ++i)
            for (const wchar_t* f = kDosForbidden; *f; ++f)
                if (name[i] == *f)
                    return false;
    } else {
        // Raised to capitals before the test, so lower-case input passes. "arial_b" is accepted
        // only where the underscore is.
        name.MakeUpper();
        const bool underscore = model->IsKorrandZPLLanguage();
        for (int i = 0; i < name.GetLength(); ++i) {
            const wchar_t c = name[i];
            const bool ok =
                (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || (underscore && c == L'_');
            if (!ok)
                return false;
        }
    }
    // The typed extension is already gone, so the model and the font kind decide. ESC/Label takes
    // .TTF for every kind; elsewhere .TTF needs a TrueType font and a model that does not use
    // .FNT.
    const wchar_t* extension = L".FNT";
    if (model->IsESCLabelLanguage())
        extension = L".TTF";
    else if (!model->UsesFNTFontExtension() && parameters.FontKind == kFontKindTrueType)
        extension = L".TTF";
    parameters.FileName = name + extension;
    parameters.FullPath = OString(1, parameters.Location) + L":" + name + extension;
    return true;
}

// Unlike FontDownload_ValidateName, this adds no extension and does not change case. The command
// check sees the whole trimmed name, including the part after the dot that FontBaseName drops.
bool extui::FontDownload_ValidateParameters(FontDownloadValidateParameters& parameters) {
    const extmodel* model = GetExtModel();
    if (!model)
        return false;
    // Whatever else a model allows, a name must not carry commands into the download.
    const bool safe = IsCommandSafeFontName(parameters.FileName.Trimmed());
    // For these models FileName and FullPath stay as the caller gave them, and the length limit is
    // not applied.
    if (model->IsArgoxPPLZ() && safe)
        return true;
    OString name;
    if (safe && FontBaseName(parameters.FileName, name)) {
        parameters.FileName = name;
        parameters.FullPath = OString(1, parameters.Location) + L":" + name;
        return true;
    }
    // Both messages are filled whatever the cause, so the user sees the length rule, 1 to 8 or 1
    // to 20, next to the character rule.
    parameters.Message = GetString(IDS_FONT_NAME_LENGTH)
                             .Replace(L"%1", L"1")
                             .Replace(L"%2", OString::FromInt(FontNameLimit()));
    parameters.SecondMessage = GetString(IDS_FONT_NAME_CHARACTERS);
    return false;
}

bool extui::RefreshDownloadedFonts(prtpage* page) {
    if (!ValidatePortReadable(page, OString()))
        return false;
    // The marks are cleared and set again under the stream's lock, as one refresh.
    StreamGuard guard(*this);
    DownloadedFontManager& fonts = GetDownloadedFontManager();
    // Has to come before the loop, which only sets marks. A font the printer no longer lists stays
    // in the manager, marked not present.
    fonts.SetAllNotPresent();
    PrinterQuery query(page, &m_stream, &m_locale);
    // After a failed query the marks stay cleared, so no font counts as present until a later
    // refresh succeeds.
    if (!query.Execute(PrinterQuery::FontFiles))
        return false;
    for (const OString& line : query.GetFontFileList()) {
        const std::vector<OString> parts = SplitFields(line);
        // The first line with fewer than three fields ends the list, and nothing after it is read.
        if (parts.size() < 3)
            break;
        const OString& path = parts[0];
        // Looked up before the resident check, so a font already in the manager is marked even if
        // its path starts with Z. A path listed twice is added once and then only marked.
        if (DownloadedFont* known = fonts.Find(path)) {
            known->SetPresent(true);
            continue;
        }
        // Resident fonts are the printer's own.
        if (path[0] == L'Z' || path[0] == L'z')
            continue;
        std::unique_ptr<DownloadedFont> font(new DownloadedFont);
        font->SetFilePath(path);
        font->SetLocation(path[0]);
        // Skips the location letter and the colon: "E:SWISS.FNT" gives "SWISS.FNT".
        font->SetFileName(path.Mid(2));
        font->SetFullName(GetString(IDS_DOWNLOADED_FONT));
        font->SetSize(parts[1].ToInt64());
        font->SetFlags(0);
        font->SetPresent(true);
        // Until this point the unique_ptr frees the font if a step above throws; from here the
        // manager holds the pointer.
        fonts.Add(font.release());
    }
    return true;
}
