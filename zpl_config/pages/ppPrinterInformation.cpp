// ppPrinterInformation: the printer's answers as the information page's tabs.
#include "ppPrinterInformation.h"

#include "ExtModelView.h"
#include "PrinterQuery.h"
#include "extmodel.h"
#include "PageServices.h"

#include "FrameworkStrings.h"
#include "InfoPageIds.h"

#include <climits>

namespace {
// Tab positions of each tab, in dialog units.
struct TabStops {
    int First, Second;
};
// Each pair goes to Info_TabStops right after its tab is opened.
const TabStops kNarrowStops = {60, 100};          // printer and memory tabs
const TabStops kWideStops = {100, 150};           // media, status and directory tabs
const TabStops kConfigurationStops = {120, 150};  // the configuration listing

// A configuration line shows only with a name before its "@" longer than one character.
const int kShortestShownName = 2;

// An empty string is the default for a key the query has no value for, so an unanswered item shows
// an empty value. Keys must match the spelling under which PrinterQuery files its fields, odd
// spellings included.
OString Field(const PrinterQuery& query, const wchar_t* key) {
    return query.GetFields().GetString(key, OString());
}
}  // namespace

const wchar_t ppPrinterInformation::kPasswordMask[] = L"********";

ppPrinterInformation::~ppPrinterInformation() = default;

// Clears the page, runs the queries and then builds the tabs in display order. The page is cleared
// first, so a return of false leaves no tabs from an earlier run. Tabs are added only after the
// main query has succeeded.
bool ppPrinterInformation::RefreshInformation() {
    Info_Clear();
    PageServices* ui = PageServicesOf(GetOwner());
    extmodel* model = ui ? ui->GetExtModel() : nullptr;
    if (!model)
        return false;
    // Held until the tabs are built, so both queries run under one lock.
    PageServices::StreamGuard guard(*ui);
    extstream& stream = ui->GetCommandStream();
    // The stream is given the model before the queries that write to it.
    stream.SetModel(model);
    // Kept in a variable because it decides twice: whether the listing is asked for and, further
    // down, whether its tab is built.
    const bool configurationListing = model->SupportsHHCommand();
    PrinterQuery query(this, &stream);
    uint32_t mask = PrinterQuery::HostIdentification | PrinterQuery::HostStatus |
                    PrinterQuery::HostMemory | PrinterQuery::Directory;
    if (configurationListing)
        mask |= PrinterQuery::ConfigurationListing;
    if (!query.Execute(mask))
        return false;

    // The ink model counts only when the printer named one: a silent printer (or one that
    // does not know the query) keeps the stored value.
    bool inkModelKnown = false;
    uint8_t inkModel = 0;
    if (model->IsCWCModel()) {
        // A query of its own, run after the main one: if it fails, the ink item is left out and
        // the other tabs still appear.
        PrinterQuery ink(this, &stream);
        if (ink.Execute(PrinterQuery::InkModel) && ink.HasInkModelKey()) {
            // A separate flag is needed because 0 is itself an ink model, shown as gloss, and so
            // cannot stand for "not known".
            inkModelKnown = true;
            inkModel = ink.GetInkModel();
            model->SetInkModel(inkModel);
        }
    }

    ShowPrinter(query, inkModelKnown, inkModel);
    ShowMemory(query);
    ShowMedia(query);
    if (configurationListing)
        ShowConfiguration(query);
    ShowStatus(query);
    ShowDirectory(query);
    return true;
}

// Adds the identification tab. The ink item appears only when the flag is set; inkModel has no
// meaning without it. 0 shows as gloss, and every other value as matte.
void ppPrinterInformation::ShowPrinter(const PrinterQuery& query, bool inkModelKnown,
                                       uint8_t inkModel) {
    Info_Tab(IDS_INFO_PRINTER);
    Info_TabStops(kNarrowStops.First, kNarrowStops.Second);
    Info_Header(IDS_INFO_PRINTER);
    Info_Item(IDS_INFO_MODEL, Field(query, L"Model"));
    Info_Item(IDS_INFO_RESOLUTION,
              Field(query, L"Dots-Per-Millimeter") + L" " + GetString(IDS_INFO_DOTS_PER_MM));
    Info_Item(IDS_INFO_FIRMWARE, Field(query, L"Firmware-Version"));
    if (inkModelKnown)
        Info_Item(IDS_INFO_INK_MODEL,
                  GetString(inkModel != 0 ? IDS_INFO_INK_MATTE : IDS_INFO_INK_GLOSS));
    if (!IsRestricted()) {
        // The page says there is a password; the printer's own never leaves the query.
        Info_Header(IDS_INFO_SECURITY);
        Info_Item(IDS_INFO_PASSWORD, kPasswordMask);
    }
    // The options header is written only when there are lines to go under it.
    const OStringArray& options = query.GetOptionsList();
    if (options.GetCount() > 0) {
        Info_Header(IDS_INFO_OPTIONS);
        for (const OString& option : options)
            Info_Line(option);
    }
}

void ppPrinterInformation::ShowMemory(const PrinterQuery& query) {
    Info_Tab(IDS_QUERY_MEMORY_STATUS);
    Info_TabStops(kNarrowStops.First, kNarrowStops.Second);
    Info_Header(IDS_INFO_MEMORY);
    Info_Item(IDS_INFO_MEMORY_SIZE, Field(query, L"PhysicalMemory-Size"));
    Info_Item(IDS_INFO_MEMORY_AVAILABLE, Field(query, L"PhysicalMemory-MaxAvaliable"));
    Info_Item(IDS_INFO_MEMORY_USED, Field(query, L"PhysicalMemory-Used"));
    // An empty line sets the static RAM item apart from the three items above it.
    Info_Line(OString());
    Info_Item(IDS_INFO_STATIC_RAM, Field(query, L"Static-Ram-Installed"));
    // Models with the Korrand language get no counts of stored formats and images, header
    // included.
    if (!StreamModel(GetModel())->IsKorrandZPLLanguage()) {
        Info_Header(IDS_QUERY_DIRECTORY);
        Info_Item(IDS_INFO_STORED_FORMATS, Field(query, L"Number-Of-Formats"));
        Info_Item(IDS_INFO_STORED_IMAGES, Field(query, L"Images"));
    }
}

void ppPrinterInformation::ShowMedia(const PrinterQuery& query) {
    Info_Tab(IDS_INFO_MEDIA);
    Info_TabStops(kWideStops.First, kWideStops.Second);
    Info_Header(IDS_INFO_MEDIA_AND_PRINT);
    Info_Item(IDS_INFO_PRINT_METHOD, Field(query, L"Transfer-Mode"));
    // Print-Mode is the one item of this tab that is left out when the printer gave no value; the
    // others show an empty value instead.
    const OString printMode = Field(query, L"Print-Mode");
    if (!printMode.IsEmpty())
        Info_Item(IDS_INFO_PRINT_MODE, printMode);
    Info_Item(IDS_INFO_MEDIA_TYPE, Field(query, L"Media-Type"));
    Info_Item(IDS_INFO_LABEL_LENGTH,
              Field(query, L"Label-Length") + L" " + GetString(IDS_INFO_DOTS));
    Info_Header(IDS_INFO_COMMUNICATION);
    Info_Item(IDS_INFO_BAUD, Field(query, L"Baud"));
    Info_Item(IDS_INFO_HANDSHAKE, Field(query, L"HandShake"));
    Info_Item(IDS_INFO_PARITY, Field(query, L"Parity"));
    Info_Item(IDS_INFO_STOP_BITS, Field(query, L"StopBits"));
    Info_Item(IDS_INFO_DATA_BITS, Field(query, L"DataBits"));
}

// Turns each "name@value" line of the listing into an item. With no lines the tab is not opened at
// all, so an empty listing leaves no blank tab.
void ppPrinterInformation::ShowConfiguration(const PrinterQuery& query) {
    const OStringArray& lines = query.GetConfigurationList();
    if (lines.GetCount() == 0)
        return;
    Info_Tab(IDS_QUERY_CONFIGURATION_LISTING);
    Info_TabStops(kConfigurationStops.First, kConfigurationStops.Second);
    for (const OString& line : lines) {
        // The position of the "@" is also the length of the name. "AB@C" has it at 2 and shows
        // name "AB" with value "C"; "A@B" has it at 1 and is passed over. Later "@" signs stay in
        // the value.
        const int at = line.Find(L'@');
        if (at >= kShortestShownName)
            Info_Item(line.Left(at), line.Mid(at + 1));
    }
}

void ppPrinterInformation::ShowStatus(const PrinterQuery& query) {
    // Inkjet models have neither ribbon nor thermal head, so the ribbon and head-temperature items
    // are left out for them.
    const bool inkjet = StreamModel(GetModel())->IsInkjetPrinter();
    Info_Tab(IDS_QUERY_HOST_STATUS);
    Info_TabStops(kWideStops.First, kWideStops.Second);
    Info_Item(IDS_INFO_PAPER_OUT, Field(query, L"Paper-Out"));
    if (!inkjet)
        Info_Item(IDS_INFO_RIBBON_OUT, Field(query, L"Ribbon-Out"));
    Info_Item(IDS_INFO_PAUSED, Field(query, L"Pause"));
    Info_Item(IDS_INFO_HEAD_OPEN, Field(query, L"Head-Up"));
    if (!inkjet)
        Info_Item(IDS_INFO_HEAD_TEMPERATURE, Field(query, L"PrintHead-Temperature"));
    // Only the presence of a value counts here: any text in the field shows the fixed "full"
    // message, and an empty field shows no item.
    if (!Field(query, L"Receive-Buffer-Full").IsEmpty())
        Info_Item(IDS_INFO_RECEIVE_BUFFER, GetString(IDS_INFO_RECEIVE_BUFFER_FULL));
    Info_Item(IDS_INFO_COMMUNICATION_DIAGNOSTICS, Field(query, L"Communication-Diagnostics"));
}

void ppPrinterInformation::ShowDirectory(const PrinterQuery& query) {
    Info_Tab(IDS_QUERY_DIRECTORY);
    Info_TabStops(kWideStops.First, kWideStops.Second);
    Info_Header(GetString(IDS_INFO_FILE) + L"\t" + GetString(IDS_INFO_FILE_SIZE));
    const OStringArray& entries = query.GetDirectoryList();
    if (entries.GetCount() == 0) {
        Info_Line(IDS_INFO_NO_FILES);
        // Leaves before the totals, so an empty directory shows its message and no count or sum.
        return;
    }
    // Every entry is a real file: all of them count, the sum held at its limit.
    long long total = 0;
    for (const OString& entry : entries) {
        OStringArray parts;
        // An entry is "name;size": "LOGO.GRF;2048" gives the name "LOGO.GRF" and adds 2048 to the
        // sum. The count tests below let an entry without a size through with an empty one.
        entry.Split(L";", parts);
        const OString name = parts.GetCount() > 0 ? parts[0] : OString();
        const OString size = parts.GetCount() > 1 ? parts[1] : OString();
        Info_Item(name, size);
        // On overflow the builtin has already stored the wrapped sum in total, so total must be
        // replaced. The sign of the addend tells the direction: a sum at LLONG_MAX - 10 plus 20 is
        // set to LLONG_MAX.
        if (__builtin_add_overflow(total, size.ToInt64(), &total))
            total = size.ToInt64() < 0 ? LLONG_MIN : LLONG_MAX;
    }
    Info_Header(IDS_INFO_TOTALS);
    Info_Item(IDS_INFO_FILE_COUNT, OString::FromInt(entries.GetCount()));
    Info_Item(IDS_INFO_TOTAL_BYTES, OString::FromInt(total));
}
