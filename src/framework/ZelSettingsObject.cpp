/*
 * Holds a program's settings as two lists, items that belong to tabs and registered components,
 * and moves their values to and from a settings document. The setup code adds tabs and items
 * first, since an item's ID is its position in the list and its tab supplies the section name in
 * the file. Loading fills components, then tab items, then the fixed sections, and calls the
 * handlers and refreshes the open window last. Saving walks the same data in the same order and
 * hands the document to a handler before it is written. Splitter and side-panel states are only
 * queued while loading and reach their components in a later, separate call. An item keeps its
 * value as text and as a number; the text is what gets saved, and the number serves quick reads.
 */
#include "ZelSettingsObject.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

#include "PlatformFiles.h"
#include "SprResGlobal.h"
#include "ZelBasic.h"
#include "ZelFileAndDirFuncs.h"
#include "ZelTextFiles.h"

namespace {

// Entries of the UI string table used here.
constexpr int32_t EntryInformation = 1;
constexpr int32_t EntryError = 8;
constexpr int32_t EntryFileNotCreated = 163;
constexpr int32_t EntryFileNotFound = 164;
constexpr int32_t EntrySettingsSaved = 190;
constexpr int32_t EntrySettingsLoaded = 191;
constexpr int32_t EntryNoStoredSettings = 843;

// A floating-point value as a 32-bit integer: rounded half to even, clamped to the range;
// not-a-number gives the fallback.
int32_t RoundClamp(long double V, int32_t Fallback) {
    // This test has to come first: comparisons with not-a-number are false, so such a value would
    // pass both range checks and reach a conversion with no defined result.
    if (std::isnan(V)) return Fallback;
    // Clamping happens before the cast because converting a floating-point value outside the
    // integer's range is undefined.
    if (V >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
    if (V <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back for the rest of the program. With it 2.5 gives 2 and 3.5 gives 4.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    long double r = std::nearbyint(V);
    std::fesetround(old);
    return int32_t(r);
}

// Changes only the letters A to Z and leaves other bytes alone, so UTF-8 sequences stay intact and
// the sort order of the profile lists does not depend on the locale.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

// Blanks around the number are accepted, other extra text is not. Callers use Value only after a
// true result and set their own fallback otherwise.
bool SettingsWholeNumber(const std::string& Text, int32_t& Value) {
    return TryStrToIntStrict(TrimStr(Text), Value);
}

TSettingsObj::TSettingsObj() = default;
TSettingsObj::~TSettingsObj() {
    // An open settings window refers to this object; it closes with it.
    delete Window;
}

// Extension comes without its dot: "ini" gives the start file "start.ini". The load and list
// methods add or strip that dot themselves, so a dot passed here would be doubled. Set it before
// the start settings are loaded.
void TSettingsObj::SetProgFileExtSettings(const std::string& Extension) {
    FProgFileExtSettings = Extension;
    FStartFileName = "start." + Extension;
}

void TSettingsObj::SetAutoSaveOnExit(bool Value) {
    // An unchanged value returns without the callback, so a handler that writes the same value
    // back does not start a loop.
    if (Value == FAutoSaveOnExit) return;
    FAutoSaveOnExit = Value;
    if (OnSaveSettingsChange) OnSaveSettingsChange();
}

void TSettingsObj::SetSaveToAppDir(bool Value) {
    // The value is forced to false before the comparison. For an installed program a request for
    // true therefore counts as no change when the field is already false, and no callback runs.
    if (IsInstalledInSystem) Value = false;
    if (Value == FSaveToAppDir) return;
    FSaveToAppDir = Value;
    if (OnSaveSettingsChange) OnSaveSettingsChange();
}

void TSettingsObj::SetSaveWindowSize(bool Value) {
    if (Value == FSaveWindowSize) return;
    FSaveWindowSize = Value;
    if (OnSaveSettingsChange) OnSaveSettingsChange();
}

void TSettingsObj::SetAlwaysOnTop(bool Value) {
    // Unlike the setters above, this one has no test for an unchanged value. LoadSettings relies
    // on it to pass the loaded state on even when it equals the current one.
    FAlwaysOnTop = Value;
    if (OnAlwaysOnTopChange) OnAlwaysOnTopChange(Value);
}

// The returned index is what items carry as their Tab, and Key becomes the section under which
// their values are stored. The caption serves as the menu caption too.
int32_t TSettingsObj::AddTab(int32_t Caption, const std::string& Key) {
    FTabs.push_back({Caption, Caption, false, Key});
    return int32_t(FTabs.size() - 1);
}

bool TSettingsObj::GetTabDividerAfter(int32_t TabIndex) const {
    if (TabIndex < 0 || TabIndex >= int32_t(FTabs.size())) return false;
    return FTabs[size_t(TabIndex)].DividerAfter;
}

std::string TSettingsObj::GetTabMenuCaption(int32_t TabIndex) const {
    if (TabIndex < 0 || TabIndex >= int32_t(FTabs.size())) return {};
    return SprResString(FTabs[size_t(TabIndex)].MenuCaption);
}

// Shared base of the Add methods, which set the kind afterwards. A negative ID takes the next
// position at the end; an explicit one grows the list if needed and leaves the gap unused. With 3
// items, ID -1 gives 3; a following ID 10 makes the list 11 long with 4 to 9 unused, and the next
// automatic ID is 11. An ID already in use throws.
int32_t TSettingsObj::AddCustomControl(int32_t Tab, int32_t Caption, bool Stored, const std::string& Key,
                                       int32_t DefaultInt, const std::string& DefaultText, int32_t ID, bool Beside,
                                       int32_t Left, int32_t Width) {
    if (ID < 0) {
        ID = int32_t(FItems.size());
        FItems.emplace_back();
    } else {
        const size_t before = FItems.size();
        if (size_t(ID) >= FItems.size()) FItems.resize(size_t(ID) + 1);
        if (FItems[size_t(ID)].InUse)
            throw ESettingsError("SO-CONTROL-ID " + std::to_string(ID) + " ALREADY IN USE - LEN=" +
                                 std::to_string(before) + " - INIKEY=" + Key);
    }
    // The reference is taken only after the list has grown, because growing may move the items.
    // For the same reason a pointer from Item() must not be kept across an Add call.
    TSettingsItem& it = FItems[size_t(ID)];
    // Starting from a fresh item clears whatever was set on an unused slot before, such as a hint,
    // so hints have to be set after the item is added.
    it = TSettingsItem{};
    it.InUse = true;
    it.Tab = Tab;
    it.OptionValue = ID;
    it.Stored = Stored;
    it.CaptionText = Caption;
    it.Left = Left;
    it.Width = Width;
    it.Key = Key;
    // Value and default start out equal, so an untouched item is left out of the file when
    // SaveNoDefaultValues is on.
    it.ValueInt = it.DefaultInt = DefaultInt;
    it.ValueText = it.DefaultText = DefaultText;
    it.Beside = Beside;
    return ID;
}

int32_t TSettingsObj::AddCaption(int32_t Tab, int32_t Caption, bool IsHeader, bool Beside, int32_t Left,
                                 int32_t Width, int32_t ID) {
    // Captions are not stored, so they need no key and the save and load loops pass over them.
    ID = AddCustomControl(Tab, Caption, false, "", 0, "", ID, Beside, Left, Width);
    FItems[size_t(ID)].Kind = IsHeader ? ctHeader : ctLabel;
    return ID;
}

int32_t TSettingsObj::AddCheckBox(int32_t Tab, int32_t Caption, bool RadioLook, const std::string& Key,
                                  bool Default, int32_t ID, bool Beside, int32_t Left) {
    // Both forms of the default must agree: saving compares and writes the text, while
    // GetSettingBool looks at the number.
    ID = AddCustomControl(Tab, Caption, true, Key, Default ? 1 : 0, Default ? "1" : "0", ID, Beside, Left, 0);
    FItems[size_t(ID)].Kind = RadioLook ? ctCheckBoxRadio : ctCheckBox;
    return ID;
}

int32_t TSettingsObj::AddEdit(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                              const std::string& Default, int32_t ID, bool Beside, int32_t Left, int32_t Width) {
    int32_t n = 0;
    // A default that is not a whole number keeps its text and gets 0 as its number.
    if (!SettingsWholeNumber(Default, n)) n = 0;
    ID = AddCustomControl(Tab, Caption, true, Key, n, Default, ID, Beside, Left, Width);
    FItems[size_t(ID)].Kind = CaptionRight ? ctEditTextRight : ctEditTextTop;
    return ID;
}

int32_t TSettingsObj::AddPlainEdit(int32_t Tab, const std::string& Key, const std::string& Default, int32_t ID,
                                   bool Beside, int32_t Left, int32_t Width) {
    int32_t n = 0;
    if (!SettingsWholeNumber(Default, n)) n = 0;
    ID = AddCustomControl(Tab, 0, true, Key, n, Default, ID, Beside, Left, Width);
    FItems[size_t(ID)].Kind = ctEdit;
    return ID;
}

int32_t TSettingsObj::AddFontNameEdit(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                                      const std::string& DefaultFontName, int32_t ID, bool Beside, int32_t Left,
                                      int32_t Width) {
    ID = AddCustomControl(Tab, Caption, true, Key, 0, DefaultFontName, ID, Beside, Left, Width);
    FItems[size_t(ID)].Kind = CaptionRight ? ctFontNameEditTextRight : ctFontNameEditTextTop;
    return ID;
}

int32_t TSettingsObj::AddCodePageComboBox(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                                          int32_t DefaultEncoding, int32_t ID, bool Beside, int32_t Left,
                                          int32_t Width) {
    // The number holds the encoding and the text its key. Only the text goes into the file, and
    // ReadItemValue turns it back into the number with EncodingFromName.
    ID = AddCustomControl(Tab, Caption, true, Key, DefaultEncoding, EncodingKey(DefaultEncoding), ID, Beside, Left,
                          Width);
    FItems[size_t(ID)].Kind = CaptionRight ? ctCodePageComboBoxTextRight : ctCodePageComboBoxTextTop;
    return ID;
}

int32_t TSettingsObj::AddRadioGroup(int32_t Tab, const std::string& Key, int32_t DefaultValue, int32_t ID) {
    // The group is the stored item and holds the chosen option's value; its radio items are not
    // stored themselves. The default text is the value in decimal, not an item's ValueKey.
    ID = AddCustomControl(Tab, -1, true, Key, DefaultValue, std::to_string(DefaultValue), ID, false, 0, 0);
    FItems[size_t(ID)].Kind = ctRadioGroup;
    return ID;
}

int32_t TSettingsObj::AddRadioItem(int32_t Tab, int32_t GroupID, int32_t OptionValue, const std::string& ValueKey,
                                   int32_t Caption, bool Beside, int32_t Left, int32_t Width, int32_t ID) {
    // The group has to be added before its items. Without it the item gets 0 as its default and is
    // linked to no group, so RadioValueOfKey cannot find it. With a group default of 2, the item
    // whose OptionValue is 2 starts as "1" and the others as "0".
    const TSettingsItem* group = Item(GroupID);
    const bool isDefault = group && group->DefaultInt == OptionValue;
    ID = AddCustomControl(Tab, Caption, false, "", isDefault ? 1 : 0, isDefault ? "1" : "0", ID, Beside, Left,
                          Width);
    TSettingsItem& it = FItems[size_t(ID)];
    it.Kind = ctRadioItem;
    // Replaces the item's ID, which AddCustomControl had put here, with the value the group takes
    // when this option is chosen.
    it.OptionValue = OptionValue;
    it.ValueKey = ValueKey;
    it.GroupID = GroupID;
    // The group is looked up again because adding the item may have moved the list, which would
    // leave the pointer from above dangling.
    if (TSettingsItem* g = Item(GroupID)) g->ChildIDs.push_back(ID);
    return ID;
}

int32_t TSettingsObj::AddMemoButton(int32_t Tab, int32_t Caption, const std::string& Key, const std::string& Default,
                                    int32_t ID, bool Beside, int32_t Left) {
    ID = AddCustomControl(Tab, Caption, true, Key, 0, Default, ID, Beside, Left, 0);
    FItems[size_t(ID)].Kind = ctMemoButton;
    return ID;
}

int32_t TSettingsObj::AddResetButton(int32_t Tab, int32_t Caption, int32_t TargetID, bool Beside, int32_t Left,
                                     int32_t ID) {
    // The ID of the item to reset travels in the value fields, not in TargetID as for the
    // character-set check box.
    ID = AddCustomControl(Tab, Caption, false, "", TargetID, std::to_string(TargetID), ID, Beside, Left, 0);
    FItems[size_t(ID)].Kind = ctResetButton;
    return ID;
}

int32_t TSettingsObj::AddCharSetCheckBox(int32_t Tab, int32_t Caption, int32_t TargetID,
                                         const std::string& Characters, bool Beside, int32_t Left, int32_t ID) {
    // The characters are kept as the item's text and its default. As the item is not stored, they
    // come from the program and not from the settings file.
    ID = AddCustomControl(Tab, Caption, false, "", 0, Characters, ID, Beside, Left, 0);
    FItems[size_t(ID)].Kind = ctCharSetCheckBox;
    FItems[size_t(ID)].TargetID = TargetID;
    return ID;
}

bool TSettingsObj::SetItemHint(int32_t ID, int32_t TextNumber) {
    if (ID < 0 || ID >= int32_t(FItems.size())) return false;
    FItems[size_t(ID)].HintText = TextNumber;
    return true;
}

// Kind decides which calls a component gets: 0 to 2 read and write their own settings, 3 and 4
// have a checked state, 5 and 6 a text, 7 and 9 a splitter position, 8 an open state, 10 a sides
// state and 12 a table. Components are handled in the order of registration, and a null one is
// skipped. This object does not delete them.
int32_t TSettingsObj::RegisterComponent(TSettingsComponent* Component, int32_t Kind, const std::string& Section,
                                        const std::string& Key, int32_t DefaultInt, const std::string& DefaultText) {
    FComponents.push_back({Component, Section, Key, DefaultInt, DefaultText, Kind, false, false});
    return int32_t(FComponents.size() - 1);
}

int32_t TSettingsObj::RegisterComboBox(TSettingsComponent* ComboBox, const std::string& Section,
                                       const std::string& Key, const std::string& DefaultText) {
    return RegisterComponent(ComboBox, 5, Section, Key, 0, DefaultText);
}

const TSettingsItem* TSettingsObj::Item(int32_t ID) const {
    if (ID < 0 || ID >= int32_t(FItems.size())) return nullptr;
    return &FItems[size_t(ID)];
}

TSettingsItem* TSettingsObj::Item(int32_t ID) {
    if (ID < 0 || ID >= int32_t(FItems.size())) return nullptr;
    return &FItems[size_t(ID)];
}

// The caller supplies both forms and must keep them consistent, since nothing is converted here.
// The handler runs after both are stored, so it can read the new value back. An ID that is out of
// range or unused is ignored without a callback.
void TSettingsObj::SetItemValue(int32_t ID, const std::string& Text, int32_t Number) {
    TSettingsItem* it = Item(ID);
    if (!it || !it->InUse) return;
    it->ValueText = Text;
    it->ValueInt = Number;
    if (OnCustomControlChange) OnCustomControlChange(ID, Text, Number);
}

std::string TSettingsObj::GetSettingStr(int32_t ID, const std::string& Default) const {
    const TSettingsItem* it = Item(ID);
    // Default applies only to an ID outside the list; it is not the item's own default, and an
    // empty text is returned as it is.
    return it ? it->ValueText : Default;
}

bool TSettingsObj::GetSettingBool(int32_t ID, bool Default) const {
    const TSettingsItem* it = Item(ID);
    // Only the number 1 counts as true; other numbers, such as 2 or -1, give false.
    return it ? it->ValueInt == 1 : Default;
}

int32_t TSettingsObj::GetSettingInt(int32_t ID, int32_t Default) const {
    const TSettingsItem* it = Item(ID);
    if (!it) return Default;
    int32_t n;
    // Tries the text as a whole number first, then as a floating-point number that is rounded and
    // clamped, and last falls back to the stored number. A text read as 2.5 gives 2; a word such
    // as "right" gives the number that ReadItemValue derived from it.
    if (SettingsWholeNumber(it->ValueText, n)) return n;
    const double v = StrToFloatTolerant(TrimStr(it->ValueText), true, std::nan(""));
    if (std::isnan(v)) return it->ValueInt;
    return RoundClamp(v, it->ValueInt);
}

long double TSettingsObj::GetSettingFloat(int32_t ID, long double Default) const {
    const TSettingsItem* it = Item(ID);
    if (!it) return Default;
    const double v = StrToFloatTolerant(TrimStr(it->ValueText), true, std::nan(""));
    // Text that is no number gives the caller's Default here, whereas GetSettingInt would return
    // the item's stored number.
    if (std::isnan(v)) return Default;
    return v;
}

int32_t TSettingsObj::RadioValueOfKey(int32_t GroupID, const std::string& Text, int32_t Default) const {
    const TSettingsItem* g = Item(GroupID);
    if (!g) return Default;
    // The comparison is exact, including case, and the first match wins. With children "left" for
    // 1 and "right" for 2, "right" gives 2 and "Right" gives Default.
    for (int32_t child : g->ChildIDs)
        if (const TSettingsItem* c = Item(child); c && c->ValueKey == Text) return c->OptionValue;
    return Default;
}

std::string TSettingsObj::GetLocalizedProgName() const {
    return (Language == 1 && !ProgNameDE.empty()) ? ProgNameDE : ProgName;
}

std::string TSettingsObj::PickByLanguage(const std::string& EN, const std::string& DE, const std::string& ES,
                                         const std::string& FR) const {
    // An empty text for the chosen language is returned empty; only other language numbers lead to
    // the English one.
    switch (Language) {
        case 1: return DE;
        case 4: return ES;
        case 6: return FR;
        default: return EN;
    }
}

void TSettingsObj::InitRegisteredContainers() {
    for (auto& rc : FComponents)
        if (rc.Kind == 0 && rc.Component) rc.Component->InitItemCallbacks();
}

// Puts back the fixed values, the items and then the components, and only afterwards refreshes the
// window and calls the handler, so both see the finished state. Splitters, kinds 7 and 9, keep
// their position.
void TSettingsObj::ResetToDefaults() {
    CodePage = 65001;
    CodePageWriteBOM = false;
    FAlwaysOnTop = false;
    for (auto& it : FItems) {
        it.ValueText = it.DefaultText;
        it.ValueInt = it.DefaultInt;
    }
    for (auto& rc : FComponents) {
        if (!rc.Component) continue;
        switch (rc.Kind) {
            case 0: case 1: case 2: rc.Component->ResetOwnSettings(); break;
            case 3: case 4: rc.Component->SetChecked(rc.DefaultInt == 1); break;
            case 5: rc.Component->SetText(rc.DefaultText); break;
            case 6:
                rc.Component->SetText(rc.DefaultText);
                rc.Component->SetPlaceholderLanguage(Language);
                break;
            case 8: rc.Component->SetOpenState(rc.DefaultInt); break;
            case 10: rc.Component->SetSidesState(rc.DefaultInt); break;
            case 12: rc.Component->ClearItems(); break;
            default: break;
        }
    }
    if (Window) Window->ShowValues();
    if (OnResetSettings) OnResetSettings(this);
}

void TSettingsObj::ShowMessage(int32_t Caption, int32_t Text, bool IsError) const {
    if (OnShowMessage) OnShowMessage(Caption, Text, IsError);
}

std::string TSettingsObj::SaveFolder() const {
    // SaveStartSettingsOnExit makes the same choice through its save mode; the two conditions must
    // stay alike, or the folder reported here would not be the one written to.
    return (FSaveToAppDir && !IsInstalledInSystem) ? ProgramFolder() : GetUserSettingsFolder(ProgName);
}

// Builds the document in memory without touching the disk. With SaveNoDefaultValues a value equal
// to its default is left out, and a later load restores it only when LoadDefaultValueIfNoKey is
// on; otherwise the current value stays. Kinds 7 to 10 are not written here but in
// SaveWindowComponents.
void TSettingsObj::WriteFileContent(TConfigSaver& Doc) {
    // 1. Registered components.
    for (auto& rc : FComponents) {
        if (!rc.Component) continue;
        switch (rc.Kind) {
            case 3: case 4: {
                const int32_t v = rc.Component->GetChecked() ? 1 : 0;
                if (!SaveNoDefaultValues || v != rc.DefaultInt) Doc.WriteBool(rc.Section, rc.Key, v == 1);
                break;
            }
            case 5: case 6: {
                const std::string t = rc.Component->GetText();
                if (!SaveNoDefaultValues || t != rc.DefaultText) Doc.WriteString(rc.Section, rc.Key, t);
                break;
            }
            // Tables have no registered default to compare with, so they are written even when
            // SaveNoDefaultValues is on.
            case 12: Doc.WriteStrArray2D(rc.Section, rc.Key, rc.Component->ExportTable(rc.Option1, rc.Option2)); break;
            case 0: case 1: case 2:
                rc.Component->SaveOwnSettings(Doc, rc.Section, SaveNoDefaultValues, FSaveWindowSize);
                break;
            default: break;
        }
    }
    // 2. Items of every custom tab.
    for (size_t tab = 0; tab < FTabs.size(); ++tab)
        for (const auto& it : FItems)
            if (it.InUse && it.Stored && it.Tab == int32_t(tab) &&
                (!SaveNoDefaultValues || it.ValueText != it.DefaultText))
                Doc.WriteString(FTabs[tab].Key, it.Key, it.ValueText);
    // 3. Text files.
    if (TabCodePage) {
        if (CodePage != 65001) Doc.WriteString("textfiles", "codepage", EncodingName(CodePage, false));
        if (CodePageWriteBOM) Doc.WriteString("textfiles", "bom", "1");
    }
    // 4. System integration.
    if (TabAlwaysOnTop && FAlwaysOnTop) Doc.WriteString("systemintegration", "alwaysontop", "1");
    // 5. The save page.
    if (TabSaveSettings) {
        // Corrects the field itself, not just the output, so the settings of an installed program
        // never record the program folder as their location.
        if (IsInstalledInSystem) FSaveToAppDir = false;
        if (FAutoSaveOnExit) Doc.WriteString("settings", "autosave", "1");
        if (FSaveToAppDir) Doc.WriteString("settings", "location", "1");
        // Window size saving is on by default, so only the off state needs an entry; the two
        // settings above are off by default and are written only when on.
        if (!FSaveWindowSize) Doc.WriteString("settings", "windowsize", "0");
        for (const auto& it : FItems)
            if (it.InUse && it.Stored && it.Tab == SettingsSavePageTab &&
                (!SaveNoDefaultValues || it.ValueText != it.DefaultText))
                Doc.WriteString("settings", it.Key, it.ValueText);
    }
}

// Mode 0 writes to the program folder, 1 to the user's settings folder, and 2 takes FileName as
// the path. Another mode fails, though the content has been built and the handler called by then.
bool TSettingsObj::SaveSettings(int32_t Mode, const std::string& FileName, bool ShowMessages) {
    TConfigSaver doc;
    WriteFileContent(doc);
    // Runs before the document is written, so entries the handler adds end up in the same file.
    if (OnSaveSettings) OnSaveSettings(doc);
    bool ok = false;
    switch (Mode) {
        case 0: ok = doc.SaveToProgramFolder(FileName); break;
        case 1: ok = doc.SaveToUserFolder(FileName, ProgName); break;
        // An empty name counts as a failure without an attempt to write.
        case 2: ok = !FileName.empty() && doc.SaveToFile(FileName); break;
        default: ok = false;
    }
    if (ShowMessages) {
        if (ok) ShowMessage(EntryInformation, EntrySettingsSaved, false);
        else ShowMessage(EntryError, EntryFileNotCreated, true);
    }
    return ok;
}

// Sets an item's text and derives its number. SaveTab marks items of the save page, whose number
// changes only when the text is a whole number.
void TSettingsObj::ReadItemValue(TConfigSaver& Doc, const std::string& Section, TSettingsItem& It, bool SaveTab) {
    std::string text;
    if (!Doc.TryReadString(Section, It.Key, text)) {
        // A missing key either leaves the item untouched or lets the default text go through the
        // same conversion as a text that was read.
        if (!LoadDefaultValueIfNoKey) return;
        text = It.DefaultText;
    }
    It.ValueText = text;
    int32_t n;
    // A whole number is taken directly for each kind, without a check that it is a valid choice: a
    // radio group stored as "2" gets 2 whether or not an option has that value.
    if (SettingsWholeNumber(text, n)) {
        It.ValueInt = n;
        return;
    }
    if (SaveTab) return;
    const std::string t = TrimStr(text);
    switch (It.Kind) {
        case ctRadioGroup: {
            // The group's ID is worked out from its position in the list, so It has to refer to an
            // element of FItems and not to a copy.
            int32_t id = int32_t(&It - FItems.data());
            It.ValueInt = RadioValueOfKey(id, t, It.DefaultInt);
            break;
        }
        case ctCodePageComboBoxTextTop:
        case ctCodePageComboBoxTextRight: It.ValueInt = EncodingFromName(t); break;
        case ctAlignmentComboBoxTextTop:
        // Words outside the list give 0, the first choice; "right" gives 1 and "center" 2. The
        // vertical boxes below number their words differently, "center" being 1 there.
        case ctAlignmentComboBoxTextRight: It.ValueInt = t == "right" ? 1 : (t == "center" ? 2 : 0); break;
        case ctAlignmentVerticalComboBoxTextTop:
        case ctAlignmentVerticalComboBoxTextRight:
            It.ValueInt = t == "center" ? 1 : (t == "bottom" ? 2 : 0);
            break;
        case ctFontStyleComboBoxTextRight:
        case ctFontStyleComboBoxTextTop: {
            static const char* styles[] = {"regular", "bold", "italic", "bold-italic"};
            // The number is the position in the list, so "bold-italic" gives 3 and an unlisted
            // word stays at 0. Reordering the list would change the meaning of the numbers.
            It.ValueInt = 0;
            for (int i = 0; i < 4; ++i)
                if (t == styles[i]) It.ValueInt = i;
            break;
        }
        // The text is kept as read; an edit field holding "abc" has "abc" as its text and 0 as its
        // number.
        default: It.ValueInt = 0;
    }
}

bool TSettingsObj::LoadSettings(const std::string& FileName, bool ShowMessages) {
    TConfigSaver doc;
    bool read = false;
    // FileName is tried as a path first. If there is no such file, or it cannot be loaded, the
    // settings folders come next.
    if (!FileName.empty() && FileExistsRegular(FileName)) read = doc.LoadFromFile(FileName);
    // A bare name is looked up in the settings folders, never outside them.
    if (!read && IsSafeSettingsFileName(FileName)) {
        // The name is tried as given and then with the extension: with "ini", "work" leads to
        // "work" and then "work.ini".
        read = doc.LoadFromSettingsFolder(FileName, ProgName, true) ||
               doc.LoadFromSettingsFolder(FileName + "." + FProgFileExtSettings, ProgName, true);
    }
    if (read) {
        // Kinds 0 and 1 are told whether the program is still starting up; kind 2 is told false
        // each time.
        const bool firstLoad = !ProgObjInitialized;
        for (auto& rc : FComponents) {
            if (!rc.Component) continue;
            std::string text;
            int32_t n;
            switch (rc.Kind) {
                case 0: case 1:
                    rc.Component->LoadOwnSettings(doc, rc.Section, LoadDefaultValueIfNoKey, firstLoad);
                    break;
                case 2: rc.Component->LoadOwnSettings(doc, rc.Section, LoadDefaultValueIfNoKey, false); break;
                case 3: case 4:
                    if (doc.TryReadString(rc.Section, rc.Key, text)) rc.Component->SetChecked(text == "1");
                    else if (LoadDefaultValueIfNoKey) rc.Component->SetChecked(rc.DefaultInt == 1);
                    break;
                case 5: case 6:
                    if (doc.TryReadString(rc.Section, rc.Key, text)) rc.Component->SetText(text);
                    else if (LoadDefaultValueIfNoKey) rc.Component->SetText(rc.DefaultText);
                    // Runs whether or not the key was found, because the placeholder depends on
                    // the language and not on the file.
                    if (rc.Kind == 6) rc.Component->SetPlaceholderLanguage(Language);
                    break;
                // The position is queued, not set, until ApplyPendingComponentStates runs. A
                // missing or non-numeric entry queues nothing; kind 10 below can queue its default
                // in that case.
                case 7: case 9:
                    if (doc.TryReadString(rc.Section, rc.Key, text) && SettingsWholeNumber(text, n))
                        QueueComponentState(rc.Component, rc.Kind, n, "");
                    break;
                case 10:
                    if (doc.TryReadString(rc.Section, rc.Key, text) && SettingsWholeNumber(text, n))
                        QueueComponentState(rc.Component, rc.Kind, n, "");
                    else if (LoadDefaultValueIfNoKey)
                        QueueComponentState(rc.Component, rc.Kind, rc.DefaultInt, "");
                    break;
                case 12: {
                    TStrTable table;
                    // Without a stored table the component keeps its current entries, even when
                    // LoadDefaultValueIfNoKey is on.
                    if (doc.TryReadStrArray2D(rc.Section, rc.Key, table))
                        rc.Component->ImportTable(table, rc.Option1, rc.Option2);
                    break;
                }
                default: break;
            }
        }
        for (size_t tab = 0; tab < FTabs.size(); ++tab)
            for (auto& it : FItems)
                if (it.InUse && it.Stored && it.Tab == int32_t(tab)) ReadItemValue(doc, FTabs[tab].Key, it, false);
        if (TabCodePage) {
            // The old code page is kept so that the handler runs only on a real change, and after
            // the byte order mark setting has been read as well.
            const int32_t before = CodePage;
            CodePage = EncodingFromName(doc.ReadString("textfiles", "codepage", EncodingName(CodePage, false)));
            CodePageWriteBOM = doc.ReadBool("textfiles", "bom", CodePageWriteBOM);
            if (CodePage != before && OnCodePageChange) OnCodePageChange();
        }
        if (TabAlwaysOnTop) SetAlwaysOnTop(doc.ReadBool("systemintegration", "alwaysontop", FAlwaysOnTop));
        if (TabSaveSettings) {
            // The fields are set directly, not through their setters, so OnSaveSettingsChange runs
            // once at the end of this block with the three values complete.
            if (LoadDefaultValueIfNoKey) {
                FAutoSaveOnExit = doc.ReadBool("settings", "autosave", false);
                FSaveToAppDir = doc.ReadBool("settings", "location", false);
                FSaveWindowSize = doc.ReadBool("settings", "windowsize", true);
            } else {
                FAutoSaveOnExit = doc.ReadBool("settings", "autosave", FAutoSaveOnExit);
                FSaveToAppDir = doc.ReadBool("settings", "location", FSaveToAppDir);
                FSaveWindowSize = doc.ReadBool("settings", "windowsize", FSaveWindowSize);
            }
            // Overrules a location entry in the file, which an installed program must not follow.
            if (IsInstalledInSystem) FSaveToAppDir = false;
            for (auto& it : FItems)
                if (it.InUse && it.Stored && it.Tab == SettingsSavePageTab) ReadItemValue(doc, "settings", it, true);
            if (OnSaveSettingsChange) OnSaveSettingsChange();
        }
        // The handler comes before the window refresh, so values it changes are shown too.
        if (OnLoadSettings) OnLoadSettings(doc);
        if (Window) Window->ShowValues();
    }
    if (ShowMessages) {
        // A missing start file gets its own message, as that merely means nothing has been stored
        // yet.
        if (read) ShowMessage(EntryInformation, EntrySettingsLoaded, false);
        else ShowMessage(EntryError, FileName == FStartFileName ? EntryNoStoredSettings : EntryFileNotFound, true);
    }
    return read;
}

bool TSettingsObj::LoadStartSettings() {
    bool result = false;
    // The start file is loaded first and then each settings file named on the command line, so
    // later files override earlier ones. The result is that of the last load tried. Batch mode
    // skips the start file unless it is explicitly enabled, but still takes the files from the
    // command line.
    if (!BatchMode || BatchLoadStartSettingsInBatchMode) result = LoadSettings(FStartFileName, false);
    for (const std::string& p : CommandLineParams)
        if (HasExtension(p, FProgFileExtSettings)) result = LoadSettings(p, false);
    FStartSettingsLoaded = result;
    return result;
}

void TSettingsObj::SaveStartSettingsOnExit() {
    // A batch run leaves the stored start settings as they are, even with automatic saving on.
    if (!FAutoSaveOnExit || BatchMode) return;
    SaveSettings((FSaveToAppDir && !IsInstalledInSystem) ? 0 : 1, FStartFileName, false);
}

void TSettingsObj::SaveWindowComponents(TConfigSaver& Doc) {
    if (!FSaveWindowSize) return;
    for (auto& rc : FComponents) {
        if (!rc.Component) continue;
        switch (rc.Kind) {
            case 7: case 9: {
                const int32_t pos = rc.Component->GetSplitterPosition();
                // A position of 0 or less is not written, so loading the file later leaves that
                // splitter alone.
                if (pos > 0) Doc.WriteInteger(rc.Section, rc.Key, pos);
                break;
            }
            case 8: {
                const int32_t v = rc.Component->GetOpenState();
                if (!SaveNoDefaultValues || v != rc.DefaultInt) Doc.WriteInteger(rc.Section, rc.Key, v);
                break;
            }
            case 10: {
                const int32_t v = rc.Component->GetSidesState();
                if (!SaveNoDefaultValues || v != rc.DefaultInt) Doc.WriteInteger(rc.Section, rc.Key, v);
                break;
            }
            default: break;
        }
    }
}

// Restores only the open state of kind 8. The splitter and sides states written by
// SaveWindowComponents come back through LoadSettings and the queue.
void TSettingsObj::LoadWindowComponents(TConfigSaver& Doc) {
    if (!FSaveWindowSize) return;
    for (auto& rc : FComponents) {
        if (!rc.Component || rc.Kind != 8) continue;
        std::string text;
        int32_t n;
        if (Doc.TryReadString(rc.Section, rc.Key, text) && SettingsWholeNumber(text, n)) rc.Component->SetOpenState(n);
        else if (LoadDefaultValueIfNoKey) rc.Component->SetOpenState(rc.DefaultInt);
    }
}

void TSettingsObj::QueueComponentState(TSettingsComponent* Component, int32_t Kind, int32_t Value,
                                       const std::string& Text) {
    // Entries are kept in order and not merged. When the start file and a command-line file both
    // give a position for one splitter, both are applied and the later one wins. The component has
    // to exist until then.
    FPending.push_back({Component, Kind, Value, Text});
}

void TSettingsObj::ApplyPendingComponentStates() {
    // The test belongs here and not where states are queued, because LoadSettings reads the
    // components before the setting that switches this on or off. While it is off, the entries
    // stay queued.
    if (!FSaveWindowSize) return;
    for (const auto& p : FPending) {
        if (!p.Component) continue;
        if (p.Kind == 7 || p.Kind == 9) p.Component->SetSplitterPosition(p.Value);
        else if (p.Kind == 10) p.Component->SetSidesState(p.Value);
    }
    FPending.clear();
}

void TSettingsObj::ApplyPanelStates() {
    if (FSaveWindowSize) ApplyPendingComponentStates();
}

// Collects full paths from the chosen folders. Both folder names are expected to end in a slash,
// since the file name is simply appended.
std::vector<std::string> TSettingsObj::ListProfileFiles(bool IncludeProgramFolder, bool IncludeUserFolder) const {
    std::vector<std::string> files;
    auto scan = [&](const std::string& folder) {
        if (folder.empty() || !FolderExists(folder)) return;
        const TOpenFolder d(opendir(folder.c_str()));
        if (!d) return;
        while (dirent* e = readdir(d.get())) {
            const std::string name = e->d_name;
            // Leaves out the start file and names with nothing before the extension: with "ini",
            // ".ini" has 4 characters and is skipped, "a.ini" has 5 and passes. ListProfileNames
            // depends on this when it cuts the extension off.
            if (name == FStartFileName || name.size() <= FProgFileExtSettings.size() + 1) continue;
            if (!HasExtension(name, FProgFileExtSettings)) continue;
            if (!FileExistsRegular(folder + name)) continue;
            files.push_back(folder + name);
        }
    };
    if (IncludeUserFolder) scan(GetUserSettingsFolder(ProgName));
    if (IncludeProgramFolder) scan(ProgramFolder());
    // Whole paths are compared, so the files are grouped by folder and sorted by name, regardless
    // of ASCII case, within each.
    std::sort(files.begin(), files.end(),
              [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); });
    return files;
}

std::vector<std::string> TSettingsObj::ListProfileNames(bool IncludeProgramFolder, bool IncludeUserFolder) const {
    std::vector<std::string> names;
    for (const std::string& f : ListProfileFiles(IncludeProgramFolder, IncludeUserFolder)) {
        std::string name = f.substr(f.find_last_of('/') + 1);
        // Removes the extension and its dot; for "work.ini" that is 3 + 1 characters, which leaves
        // "work".
        name.erase(name.size() - FProgFileExtSettings.size() - 1);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// ---------------------------------------------------------------- language
// (added for the program object)

void TSettingsObj::SetLanguage(int32_t NewLanguage) {
    if (NewLanguage == Language) return;
    Language = NewLanguage;
    // The strings are loaded before the window sets its texts, or it would show those of the
    // previous language. Components are not told here; SetComponentsLanguage does that.
    LoadLanguageStrings(NewLanguage);
    if (Window) Window->SetTexts();
}

void TSettingsObj::SetComponentsLanguage(int32_t NewLanguage) {
    for (auto& rc : FComponents) {
        if (!rc.Component) continue;
        switch (rc.Kind) {
            case 0: case 1: case 2: rc.Component->SetLanguage(NewLanguage); break;
            // Kind 6 gets only its placeholder changed; the text the user entered stays.
            case 6: rc.Component->SetPlaceholderLanguage(NewLanguage); break;
            default: break;
        }
    }
}

void TSettingsObj::SetContainersURLAppendix(const std::string& Appendix, const std::string& URLPart) {
    for (auto& rc : FComponents)
        if (rc.Component && rc.Kind == 0) rc.Component->SetURLAppendix(Appendix, URLPart);
}
