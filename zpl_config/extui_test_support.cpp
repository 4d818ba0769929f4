// Helpers of the UI-object tests.
#include "extui_test_support.h"

#include "CommunicationInterface_ZPL.h"
#include "PrinterActions.h"
#include "ZplSettings.h"
#include "extmodel.h"

#include "DriverFactory.h"

namespace uitest {

namespace {
// Sets up the UI object a test drives and holds the table of jobs its printer actions are expected
// to write. A JobCase names its model; DatabaseFor turns that name into an inline database or
// null, and the TestUi constructor takes the result, with null meaning the shipped database. The
// constructor registers the creators, then builds the UI object and last the page on top of it,
// and the destructor undoes those two in reverse. Factory registrations, the inline database and
// the case table outlive a single TestUi and are shared by the tests of one process.
const wchar_t kStatusObjectKey[] = L"CONFIG_ZPL:CommunicationInterface";
const wchar_t kSetvarModel[] = L"Setvar ZPL";
// The language flag is the entry's one setting. It is why the cases for this model expect kSetvar
// ahead of "~JR" and "~WC", while the same actions on other models have no such line.
const char kSetvarModels[] = R"({"Setvar ZPL": {"Model": {}, "Features":
                                   {"~Language.Initialize": true}}})";
// A std::string rather than a literal, so that the table can write kSetvar + "~JR". JobCases
// copies it on its first call, which therefore has to come after this file's globals are
// constructed.
const std::string kSetvar = "! U1 setvar \"device.languages\" \"zpl\"\r\n";

// Builds the payload of the diagnostics cases, the byte values 0 to 255 in ascending order. It
// starts with a zero byte, so it has to travel as a std::string with its length; as a C string it
// would read as empty.
std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}
}  // namespace

// Wraps the caller's text as the "models" member: {"A": {}} becomes {"format": 1, "models": {"A":
// {}}}. The argument must be a complete JSON object and not null, since it is appended to a
// std::string.
std::shared_ptr<const ModelDatabase> Inline(const char* modelsJson) {
    return ModelDatabase::FromJson(std::string(R"({"format": 1, "models": )") + modelsJson + "}");
}

// Null is the answer for shipped models, not an error. The inline database is parsed once, on the
// first call whatever the model, and later callers share it.
std::shared_ptr<const ModelDatabase> DatabaseFor(const wchar_t* model) {
    static std::shared_ptr<const ModelDatabase> setvar = Inline(kSetvarModels);
    // The conversion to OString makes this a comparison of text; two wchar_t pointers would be
    // compared by address.
    return OString(model) == kSetvarModel ? setvar : nullptr;
}

TestUi::TestUi(const wchar_t* model, SpoolerInterface* sink, const OString& port,
               std::shared_ptr<const ModelDatabase> database) {
    // The factory keeps its registrations from one TestUi to the next, so only the first in a
    // process adds the creators and later ones skip this.
    if (!DriverFactory::IsRegistered(PrinterModel::kConfigModelKey))
        DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    if (!DriverFactory::IsRegistered(kStatusObjectKey))
        DriverFactory::Register(kStatusObjectKey, &CommunicationInterface_ZPL::Create);
    PrinterInfo info;
    info.PrinterName = printer.Name();
    info.ModelName = model;
    info.PortName = port;
    // A case for "QZ Default ZPL" gets null from DatabaseFor and ends up here with the shipped
    // database.
    info.Database = database ? database : ModelDatabase::Shipped();
    ui.reset(new extui);
    // The sink stays the caller's. Tests declare it before the TestUi so that it is destroyed
    // later.
    ui->SetPortSink(sink);
    ui->init(&info, nullptr, 0, 0);
    ui->InitEx();
    // The page is built on the raw pointer of the UI object, so it comes after the object is
    // initialised.
    page.reset(new prtpage(ui.get()));
}

// The page goes before the UI object whose pointer it was given. The scratch printer, the first
// member, is destroyed after this body and so still exists while both shut down.
TestUi::~TestUi() {
    page.reset();
    ui.reset();
}

// Builds the table on the first call and returns the same one afterwards, so references to its
// cases stay valid between tests.
const std::vector<JobCase>& JobCases() {
    // Fields follow JobCase's order, and bytes must match exactly, line ends included. A stored
    // '@' replaces the tilde, turning "~JC" into "@JC"; a diagnostics job is 3 + 256 + 3 = 262
    // bytes. The last field is filled for the resets alone.
    static const std::vector<JobCase> cases = {
        {"cut on a plain ZPL printer",
         L"QZ Default ZPL",
         PA_CUT,
         0,
         "Cut",
         "^XA\r\n^MMC^PH^XZ\r\n",
         {}},
        {"cut on Argox calibrates first",
         L"Argox PPLZ 203",
         PA_CUT,
         0,
         "Cut",
         "^XA\r\n~JSA^MMC^PH^XZ\r\n",
         {}},
        {"cut on a kiosk printer", L"QZ Kiosk 203", PA_CUT, 0, "Cut", "^XA\r\n^MMK^PH^XZ\r\n", {}},
        {"feed", L"QZ Default ZPL", PA_FEED, 0, "Feed Label", "~PH", {}},
        {"reset clears the R: drive",
         L"QZ Default ZPL",
         PA_RESET,
         0,
         "Reset Printer",
         "~JR",
         {{4, 'R'}}},
        {"reset with the language setvar",
         kSetvarModel,
         PA_RESET,
         0,
         "Reset Printer",
         kSetvar + "~JR",
         {{4, 'R'}}},
        {"factory defaults in ZPL",
         L"QZ Default ZPL",
         PA_FACTORY_DEFAULTS,
         0,
         "Restore Factory Defaults",
         "^XA\r\n^JUF^XZ\r\n",
         {}},
        {"factory defaults in the Citizen form",
         L"Citizen CPLZ 203",
         PA_FACTORY_DEFAULTS,
         0,
         "Restore Factory Defaults",
         "~!!\r\nFACTORY DEFAULT\r\nEND\r\n",
         {}},
        {"calibrate", L"QZ Default ZPL", PA_CALIBRATE, 0, "Calibrate Media", "~JC", {}},
        {"calibrate with control prefix @",
         L"QZ Default ZPL",
         PA_CALIBRATE,
         '@',
         "Calibrate Media",
         "@JC",
         {}},
        {"calibrate on HPRT: no setvar outside native ZPL",
         L"HPRT ZPL 203",
         PA_CALIBRATE,
         0,
         "Calibrate Media",
         "~JC",
         {}},
        {"configuration label with setvar",
         kSetvarModel,
         PA_PRINT_CONFIGURATION,
         0,
         "Print Configuration",
         kSetvar + "~WC",
         {}},
        {"all files",
         L"QZ Default ZPL",
         PA_LIST_ALL_FILES,
         0,
         "List All Files",
         "^XA\r\n^WD*:*.*^XZ\r\n",
         {}},
        {"fonts",
         L"QZ Default ZPL",
         PA_LIST_FONTS,
         0,
         "List Fonts",
         "^XA\r\n^WD*:*.FNT\r\n^XZ\r\n",
         {}},
        {"fonts of a model with optional fonts",
         L"QZ Industrial 300 RFID",
         PA_LIST_FONTS,
         0,
         "List Fonts",
         "^XA\r\n^WD*:*.FNT\r\n^XZ\r\n^XA\r\n^WD*:*.TTF\r\n^XZ\r\n",
         {}},
        {"formats in ZPL",
         L"QZ Default ZPL",
         PA_LIST_FORMATS,
         0,
         "List Formats",
         "^XA\r\n^WD*:*.ZPL^XZ\r\n",
         {}},
        {"formats in ESC/Label",
         L"Epson CW-C6000",
         PA_LIST_FORMATS,
         0,
         "List Formats",
         "^XA\r\n^WD*:*.FMT^XZ\r\n",
         {}},
        {"graphics in ZPL",
         L"QZ Default ZPL",
         PA_LIST_GRAPHICS,
         0,
         "List Graphics",
         "^XA\r\n^WD*:*.GRF^XZ\r\n",
         {}},
        {"graphics in ESC/Label",
         L"Epson CW-C4000",
         PA_LIST_GRAPHICS,
         0,
         "List Graphics",
         "^XA\r\n^WD*:*.PNG^XZ\r\n",
         {}},
        {"resident fonts in ZPL",
         L"QZ Default ZPL",
         PA_LIST_RESIDENT_FONTS,
         0,
         "List Resident Fonts",
         "^XA\r\n^WDZ:*.FNT^XZ\r\n",
         {}},
        {"resident fonts in ESC/Label",
         L"Epson CW-C6000",
         PA_LIST_RESIDENT_FONTS,
         0,
         "List Resident Fonts",
         "^XA\r\n^WDZ:*.TTF^XZ\r\n",
         {}},
        {"resident bar codes",
         L"QZ Default ZPL",
         PA_LIST_RESIDENT_BARCODES,
         0,
         "List Resident Bar Codes",
         "^XA\r\n^WDZ:*.BAR^XZ\r\n",
         {}},
        {"sensor graph", L"QZ Default ZPL", PA_SENSOR_GRAPH, 0, "Print Sensor Graph", "~JG", {}},
        {"label length", L"QZ Default ZPL", PA_SET_LABEL_LENGTH, 0, "Set Label Length", "~JL", {}},
        {"diagnostics: 256 bytes between the prefixes",
         L"QZ Default ZPL",
         PA_COMMUNICATIONS_DIAGNOSTICS,
         0,
         "Communications Diagnostics",
         "~JD" + AllBytes() + "~JE",
         {}},
        {"diagnostics with control prefix @",
         L"QZ Default ZPL",
         PA_COMMUNICATIONS_DIAGNOSTICS,
         '@',
         "Communications Diagnostics",
         "@JD" + AllBytes() + "@JE",
         {}},
        {"save settings",
         L"QZ Default ZPL",
         PA_SAVE_SETTINGS,
         0,
         "Save Settings",
         "^XA\r\n^JUS\r\n^XZ\r\n",
         {}},
        {"nozzle check", L"Epson CW-C6000", PA_NOZZLE_CHECK, 0, "Nozzle Check", "~W(PNC", {}},
        {"head cleaning outside CW-C4xxx",
         L"Epson CW-C6000",
         PA_CLEAN_HEAD,
         0,
         "Clean Print Head",
         "~J(C",
         {}},
    };
    return cases;
}

}  // namespace uitest
