/*
 * Exercises shortcuts from storage to key press: writing a ShortcutTable as CBOR and reading it
 * back, finding clashes, labelling, converting and matching. A trigger is either a LogicalKey, the
 * character or named key, or a PhysicalKey, a position on the keyboard. Turning one into the other
 * goes through a KeyboardLayout and gives an empty result where the layout has no match. Actions
 * are stored under integer keys, 0 for openPickora, 1 for switchTabs and 2 for openSettings, and
 * the tests build stored maps by hand with those numbers.
 */
#include "shortcuts/default_shortcuts.h"
#include "shortcuts/hot_key.h"
#include "shortcuts/keyboard_layout_service.h"
#include "shortcuts/logical_key_list.h"
#include "shortcuts/physical_key_list.h"
#include "shortcuts/shortcut_def.h"
#include "us_layout.h"

#include <QCborArray>
#include <QSet>

#include <gtest/gtest.h>

namespace pickora {
namespace {

// Arguments run control, shift, alt, meta, while the struct is filled in the order alt, shift,
// control, meta. logical('e', true, false, true) is therefore Ctrl+Alt+E. Keep the braces in step
// with the struct, as swapped booleans still compile.
PickoraShortcutDef logical(quint64 id, bool control, bool shift = false, bool alt = false,
                           bool meta = false) {
    return {LogicalKey{id}, alt, shift, control, meta};
}

PickoraShortcutDef physical(quint32 usage, bool control, bool shift = false, bool alt = false) {
    return {PhysicalKey{usage}, alt, shift, control, false};
}

KeyboardLayout usLayout() {
    return KeyboardLayoutService::decode(testing::usLayoutMessage());
}

// Builds one stored entry, Ctrl plus the trigger unless told otherwise. The flags are CBOR values
// and not bool so that a test can put in a wrong type. Their order differs from logical():
// storedDefinition(t, true) sets alt and means Ctrl+Alt.
QCborMap storedDefinition(QCborMap trigger, QCborValue alt = false, QCborValue shift = false,
                          QCborValue control = true, QCborValue meta = false) {
    QCborMap map;
    map.insert(QStringLiteral("trigger"), trigger);
    map.insert(QStringLiteral("alt"), alt);
    map.insert(QStringLiteral("shift"), shift);
    map.insert(QStringLiteral("control"), control);
    map.insert(QStringLiteral("meta"), meta);
    return map;
}

QCborMap keyId(qint64 id) {
    return QCborMap{{QStringLiteral("keyId"), id}};
}

TEST(ShortcutStoreForm, DefaultTableIsStoredUnderIndicesWithItsTriggers) {
    const QCborMap stored = defaultPickoraShortcuts().toStored();
    ASSERT_EQ(stored.size(), 3);
    const QCborMap open = stored.value(0).toMap();
    // 458807 is 0x70037, the position of the Period key. A physical trigger is written under
    // usbHidUsage alone, without a keyId.
    EXPECT_EQ(open.value(QStringLiteral("trigger")).toMap().value(QStringLiteral("usbHidUsage")).toInteger(),
              458807);
    EXPECT_FALSE(open.value(QStringLiteral("trigger")).toMap().contains(QStringLiteral("keyId")));
    EXPECT_TRUE(open.value(QStringLiteral("alt")).toBool());
    EXPECT_TRUE(open.value(QStringLiteral("control")).toBool());
    EXPECT_FALSE(open.value(QStringLiteral("shift")).toBool());
    EXPECT_FALSE(open.value(QStringLiteral("meta")).toBool());
    EXPECT_EQ(stored.value(1).toMap().value(QStringLiteral("trigger")).toMap().value(QStringLiteral("keyId")),
              QCborValue(static_cast<qint64>(kKeyTab)));
    EXPECT_EQ(stored.value(2).toMap().value(QStringLiteral("trigger")).toMap().value(QStringLiteral("keyId")),
              QCborValue(44));

    // The map form keeps its entries in this order.
    QStringList keys;
    for (auto it = open.constBegin(); it != open.constEnd(); ++it)
        keys << it.key().toString();
    EXPECT_EQ(keys, (QStringList{"trigger", "alt", "shift", "control", "meta"}));
}

TEST(ShortcutStoreForm, TableSurvivesEncodingAndKeepsItsOrder) {
    // The actions stand in the order 2, 0, 1, so the order has to come from the stored map and not
    // from the indices.
    const ShortcutTable table({
        {PickoraShortcuts::openSettings, logical('a', true, true)},
        {PickoraShortcuts::openPickora, logical('e', true, false, true)},
        {PickoraShortcuts::switchTabs, logical(kNumpadPlane | '1', false, false, false, true)},
    });
    const QByteArray bytes = QCborValue(table.toStored()).toCbor();
    QStringList problems;
    EXPECT_EQ(ShortcutTable::fromStored(QCborValue::fromCbor(bytes), &problems), table);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
}

TEST(ShortcutStoreForm, EmptyKeyIdFallsBackToTheUsage) {
    // A null keyId counts as absent, so the usage decides. The true passed below is alt, which
    // with the default control gives Ctrl+Alt+Period.
    QCborMap trigger{{QStringLiteral("keyId"), QCborValue(nullptr)}, {QStringLiteral("usbHidUsage"), 458807}};
    const auto def = PickoraShortcutDef::fromJson(storedDefinition(trigger, true));
    ASSERT_TRUE(def);
    EXPECT_EQ(*def, defaultShortcut(PickoraShortcuts::openPickora));
}

// An entry that cannot be read costs only that entry: its action gets its default back.
TEST(ShortcutStoreForm, UnreadableEntriesFallBackToTheirDefaults) {
    struct Case {
        const char* name;
        QCborValue entry;
    };
    // Near misses are refused, not converted: the text "97" is not taken as the code of 'a', and
    // the integer 1 is not taken as true. 0x41 is capital A, which is unknown because letters are
    // stored in lower case.
    const Case cases[] = {
        {"not a map", QCborValue(12)},
        {"no trigger", QCborMap{{QStringLiteral("alt"), false}}},
        {"trigger without a key", storedDefinition(QCborMap{})},
        {"unknown logical key", storedDefinition(keyId(0x41))},
        {"key identifier as text",
         storedDefinition(QCborMap{{QStringLiteral("keyId"), QStringLiteral("97")}})},
        {"unknown physical key", storedDefinition(QCborMap{{QStringLiteral("usbHidUsage"), 0x70000}})},
        {"flag missing",
         [] {
             // Starts from a complete entry and removes one flag, so the missing flag is the sole
             // reason for the refusal; absence is not read as false.
             QCborMap m = storedDefinition(keyId('a'));
             m.remove(QStringLiteral("meta"));
             return QCborValue(m);
         }()},
        {"flag not a boolean", storedDefinition(keyId('a'), QCborValue(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCborMap stored;
        stored.insert(1, c.entry);
        stored.insert(2, storedDefinition(keyId('s')));
        QStringList problems;
        const ShortcutTable table = ShortcutTable::fromStored(stored, &problems);
        ASSERT_EQ(table.entries().size(), 3);
        // The broken entry keeps its place at the front with its default combination. openPickora,
        // which had no entry, gets its default as well, and two problems are reported in each
        // case.
        EXPECT_EQ(table.entries()[0].first, PickoraShortcuts::switchTabs);
        EXPECT_EQ(*table.find(PickoraShortcuts::switchTabs), defaultShortcut(PickoraShortcuts::switchTabs));
        EXPECT_EQ(*table.find(PickoraShortcuts::openSettings), logical('s', true));
        EXPECT_EQ(*table.find(PickoraShortcuts::openPickora), defaultShortcut(PickoraShortcuts::openPickora));
        EXPECT_EQ(problems.size(), 2) << problems.join("; ").toStdString();
    }
}

TEST(ShortcutStoreForm, MissingActionsGetTheirDefaultsAfterTheStoredOnes) {
    QCborMap stored;
    stored.insert(2, storedDefinition(keyId('k')));
    stored.insert(7, storedDefinition(keyId('x')));                   // no such action
    stored.insert(QStringLiteral("0"), storedDefinition(keyId('y'))); // not an integer key
    // Neither 7 nor the text "0" stands for an action, so openPickora is still missing and
    // receives its default instead of Ctrl+Y. The result lists what was stored first, then the
    // missing actions, openPickora ahead of switchTabs.
    const ShortcutTable table = ShortcutTable::fromStored(stored);
    ASSERT_EQ(table.entries().size(), 3);
    EXPECT_EQ(table.entries()[0], (ShortcutTable::Entry{PickoraShortcuts::openSettings, logical('k', true)}));
    EXPECT_EQ(table.entries()[1].first, PickoraShortcuts::openPickora);
    EXPECT_EQ(table.entries()[2].first, PickoraShortcuts::switchTabs);
    EXPECT_EQ(*table.find(PickoraShortcuts::openPickora), defaultShortcut(PickoraShortcuts::openPickora));
}

TEST(ShortcutStoreForm, AValueThatIsNoMapGivesTheDefaultTable) {
    // Text, an array and an undefined value are treated alike: the whole default table comes back
    // with a single problem, not one per action.
    for (const QCborValue& value : {QCborValue(QStringLiteral("shortcuts")), QCborValue(QCborArray{1, 2}),
                                    QCborValue(QCborValue::Undefined)}) {
        QStringList problems;
        EXPECT_EQ(ShortcutTable::fromStored(value, &problems), defaultPickoraShortcuts());
        EXPECT_EQ(problems.size(), 1);
    }
}

TEST(ShortcutTableUpdate, ChangedActionKeepsItsPlace) {
    ShortcutTable table = defaultPickoraShortcuts();
    table.set(PickoraShortcuts::switchTabs, logical('q', true));
    ASSERT_EQ(table.entries().size(), 3);
    EXPECT_EQ(table.entries()[1], (ShortcutTable::Entry{PickoraShortcuts::switchTabs, logical('q', true)}));
}

TEST(ShortcutTableUpdate, ACombinationInUseNamesItsAction) {
    const KeyboardLayout us = usLayout();
    const ShortcutTable table = defaultPickoraShortcuts();
    using enum PickoraShortcuts;
    // user is the action expected to hold def already; it is empty when the combination is free
    // for action.
    struct Case {
        PickoraShortcuts action;
        PickoraShortcutDef def;
        std::optional<PickoraShortcuts> user;
    };
    // '.' and '>' sit on the same key, so with Ctrl+Alt both clash with the hot key, while Ctrl+<
    // leaves Ctrl+, alone. A physical trigger can clash with a logical one too: 0x7002b is the Tab
    // position, and switchTabs uses Ctrl+Tab.
    const Case cases[] = {
        // The hot key's physical Period key is the logical "." under this layout.
        {openSettings, logical('.', true, false, true), openPickora},
        {switchTabs, logical(',', true), openSettings},
        {openPickora, logical(kKeyTab, true), switchTabs},
        {openSettings, physical(0x7002b, true), switchTabs},
        // An action's own combination is no conflict.
        {openPickora, logical('.', true, false, true), std::nullopt},
        {openSettings, logical(',', true), std::nullopt},
        // Modifiers must match exactly.
        {openSettings, logical('.', true), std::nullopt},
        {switchTabs, logical(kKeyTab, true, true), std::nullopt},
        // Against the hot key a key position counts whatever it types: Ctrl+Alt+> is the Period
        // key with Ctrl+Alt. Between two in-window shortcuts it is the typed key that counts.
        {openSettings, logical('>', true, false, true), openPickora},
        {switchTabs, logical('<', true), std::nullopt},
        // A key this layout lacks collides with nothing.
        {openSettings, logical('z', true, false, true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def.keyLabels(us).join(" + ").toStdString());
        // The action being changed is passed along so that its own entry does not count; otherwise
        // keeping a combination as it is would be reported as a clash.
        EXPECT_EQ(table.userOf(c.def, c.action, us), c.user);
    }
}

TEST(ShortcutLabels, UnderAUsLayout) {
    const KeyboardLayout us = usLayout();
    struct Case {
        PickoraShortcutDef def;
        QStringList labels;
    };
    // Modifier names come out as Ctrl, Shift, Alt, Meta whatever their order in the struct, and
    // the key comes last. Letters are stored in lower case but shown in upper case. The label of
    // Space is a real blank, so a display that trims labels would show nothing.
    const Case cases[] = {
        {defaultShortcut(PickoraShortcuts::openPickora), {"Ctrl", "Alt", "."}},
        {defaultShortcut(PickoraShortcuts::switchTabs), {"Ctrl", "Tab"}},
        {defaultShortcut(PickoraShortcuts::openSettings), {"Ctrl", ","}},
        {logical('a', true, true), {"Ctrl", "Shift", "A"}},
        {{LogicalKey{'x'}, true, true, true, true}, {"Ctrl", "Shift", "Alt", "Meta", "X"}},
        {logical(kKeySpace, true), {"Ctrl", " "}},
        {logical(kNumpadPlane | '1', true), {"Ctrl", "Numpad 1"}},
        {physical(0x70059, false, true), {"Shift", "Numpad 1"}},
        // A key position this layout does not have.
        {physical(0x70050, true, false, true), {"Ctrl", "Alt", "Unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(" + ").toStdString());
        EXPECT_EQ(c.def.keyLabels(us), c.labels);
    }
    // Without a layout, only a physical trigger is unknown.
    EXPECT_EQ(defaultShortcut(PickoraShortcuts::openPickora).keyLabels(KeyboardLayout()),
              (QStringList{"Ctrl", "Alt", "Unknown"}));
}

TEST(ShortcutConversions, LogicalToPhysicalPrefersThePlainLevel) {
    const KeyboardLayout us = usLayout();
    struct Case {
        quint64 logical;
        std::optional<quint32> usage;
    };
    // Characters beyond the plain level are found as well: '!' leads to 0x7001e and € to 0x70008,
    // the position that 'e' has in the next test. 'a' and 'A' both give 0x70004, so the position
    // alone does not tell which was meant. This layout has no 'z'.
    const Case cases[] = {
        {'.', 0x70037},
        {'a', 0x70004},
        {'!', 0x7001e},
        {0x20AC /* € */, 0x70008},
        {kKeyTab, 0x7002b},
        {'A', 0x70004},
        {kNumpadPlane | '1', 0x70059},
        {'z', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logical);
        const std::optional<PhysicalKey> key = logical(c.logical, true).triggerAsPhysicalKey(us);
        EXPECT_EQ(key ? std::optional<quint32>(key->usbHidUsage) : std::nullopt, c.usage);
    }
}

TEST(ShortcutConversions, HotKeyDefinitionAndRawCode) {
    const KeyboardLayout us = usLayout();
    // Two steps, each needing the layout: 'e' becomes the position 0x70008, then toRaw finds the
    // platform code for that position, 26 in this layout. Ctrl and Alt are carried through both.
    const auto definition = logical('e', true, false, true).toHotKeyDefinition(us);
    ASSERT_TRUE(definition);
    EXPECT_EQ(*definition, (HotKeyDefinition{PhysicalKey{0x70008}, true, false, true, false}));
    const auto raw = toRaw(*definition, us);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->platformCode, 26u);
    EXPECT_TRUE(raw->alt && raw->control && !raw->shift && !raw->meta);

    // Either step can come back empty: 'z' has no position in this layout, and 0x70050 is a
    // position it does not have.
    EXPECT_FALSE(logical('z', true).toHotKeyDefinition(us));
    EXPECT_FALSE(toRaw(HotKeyDefinition{PhysicalKey{0x70050}}, us));
}

TEST(ShortcutConversions, KeyChordFromAPhysicalTriggerNeedsTheLayout) {
    const auto activator = defaultShortcut(PickoraShortcuts::openPickora).toKeyChord(usLayout());
    ASSERT_TRUE(activator);
    // KeyChord takes its flags as control, shift, alt, meta, unlike PickoraShortcutDef.
    EXPECT_EQ(*activator, (KeyChord{LogicalKey{'.'}, true, false, true, false}));
    EXPECT_FALSE(defaultShortcut(PickoraShortcuts::openPickora).toKeyChord(KeyboardLayout()));
}

TEST(KeyChordMatching, ModifiersMatchExactly) {
    const KeyChord ctrlTab{LogicalKey{kKeyTab}, true};
    const KeyChord ctrlShiftTab{LogicalKey{kKeyTab}, true, true};
    const KeyChord ctrlComma{LogicalKey{','}, true};
    const KeyChord ctrlA{LogicalKey{'a'}, true};
    const KeyChord numpad1{LogicalKey{kNumpadPlane | '1'}, true};
    const KeyChord one{LogicalKey{'1'}, true};
    const KeyChord numpadEnter{LogicalKey{kNumpadPlane | 0x0d}};
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, pad = Qt::KeypadModifier;
    struct Case {
        const char* name;
        const KeyChord& activator;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
    };
    // Qt reports Shift+Tab as Key_Backtab, so that key counts as Tab with Shift held even when the
    // modifiers leave Shift out. The keypad rule goes one way: a Numpad 1 chord needs
    // KeypadModifier, but a chord for plain 1 also accepts the keypad press. Key_Return and
    // Key_Enter are separate keys in Qt, and the keypad chord matches the latter.
    const Case cases[] = {
        {"Ctrl+Tab", ctrlTab, Qt::Key_Tab, ctrl, true},
        {"Tab alone", ctrlTab, Qt::Key_Tab, {}, false},
        {"Ctrl+Shift+Tab is not Ctrl+Tab", ctrlTab, Qt::Key_Backtab, ctrl | Qt::ShiftModifier, false},
        {"Backtab carries Shift", ctrlShiftTab, Qt::Key_Backtab, ctrl | Qt::ShiftModifier, true},
        {"Backtab without Shift reported", ctrlShiftTab, Qt::Key_Backtab, ctrl, true},
        {"Ctrl+Alt+Tab", ctrlTab, Qt::Key_Tab, ctrl | Qt::AltModifier, false},
        {"Ctrl+Meta+Tab", ctrlTab, Qt::Key_Tab, ctrl | Qt::MetaModifier, false},
        {"Ctrl+Comma", ctrlComma, Qt::Key_Comma, ctrl, true},
        {"keypad comma counts as comma", ctrlComma, Qt::Key_Comma, ctrl | pad, true},
        {"letters in either case", ctrlA, Qt::Key_A, ctrl, true},
        {"Numpad 1", numpad1, Qt::Key_1, ctrl | pad, true},
        {"main 1 is not Numpad 1", numpad1, Qt::Key_1, ctrl, false},
        {"Numpad 1 types 1", one, Qt::Key_1, ctrl | pad, true},
        {"keypad Enter", numpadEnter, Qt::Key_Enter, pad, true},
        {"Return is not keypad Enter", numpadEnter, Qt::Key_Return, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.activator.accepts(c.key, c.modifiers), c.accepted);
    }
}

TEST(LogicalKeyTable, PickerListHoldsKnownDistinctKeys) {
    const QList<quint64>& keys = logicalKeys();
    EXPECT_EQ(keys.size(), 170);
    // A set drops duplicates, so an equal size proves that no key is listed twice.
    EXPECT_EQ(QSet<quint64>(keys.begin(), keys.end()).size(), 170);
    for (const quint64 id : keys) {
        EXPECT_NE(findLogicalKey(id), nullptr) << id;
        EXPECT_TRUE(logicalKeyLabel(id)) << id;
    }
    EXPECT_EQ(keys.first(), kKeySpace);
    EXPECT_EQ(*logicalKeyLabel(keys.first()), QStringLiteral(" "));
    EXPECT_EQ(*logicalKeyLabel(keys.last()), QStringLiteral("Numpad Equal"));

    const QList<quint64>& withShift = logicalKeyListWithShift();
    EXPECT_EQ(withShift.size(), 16);
    for (const quint64 id : withShift)
        EXPECT_TRUE(keys.contains(id)) << id;
    // Typed without Shift, so choosing it must not tick Shift.
    EXPECT_FALSE(withShift.contains('`'));
}

// The identifiers are in users' stores: these must never change.
TEST(LogicalKeyTable, StoredIdentifiersAreFrozen) {
    // The high digit separates groups and the low digits name the key: 0x200000031 is Numpad 1,
    // with 0x31 being the code of '1'. Renumbering a key would make saved shortcuts unreadable or
    // point them at another key.
    const std::pair<quint64, const char*> pinned[] = {
        {0x100000009ull, "Tab"},      {0x10000000dull, "Enter"},        {0x100000301ull, "F1"},
        {0x100000318ull, "F24"},      {0x100000204ull, "Arrow Up"},     {0x100000505ull, "Media Play Pause"},
        {0x200000031ull, "Numpad 1"}, {0x20000000dull, "Numpad Enter"}, {0x100000001ull, "Unidentified"},
        {0x100000603ull, "Intl Yen"},
    };
    for (const auto& [id, name] : pinned)
        EXPECT_EQ(logicalKeyLabel(id), std::optional<QString>(QString::fromLatin1(name))) << name;
    // Capital A has a label although it is not a key of its own, so having a label is no proof
    // that an identifier can be stored.
    EXPECT_EQ(logicalKeyLabel(0x41), std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(findLogicalKey(0x41), nullptr); // letters are stored by their lower case only
}

TEST(PhysicalKeyTable, KnownUsages) {
    EXPECT_TRUE(isKnownPhysicalKey(kPhysicalPeriod));
    EXPECT_EQ(kPhysicalPeriod, 458807u);
    EXPECT_TRUE(isKnownPhysicalKey(0x700e7));
    EXPECT_TRUE(isKnownPhysicalKey(0xC00CD));
    EXPECT_FALSE(isKnownPhysicalKey(0x70000));
    EXPECT_FALSE(isKnownPhysicalKey(0x700e8));
    // The whole number counts, usage page included: 0x10037 ends like the Period key's 0x70037 but
    // belongs to another page.
    EXPECT_FALSE(isKnownPhysicalKey(0x10037));
}

} // namespace
} // namespace pickora
