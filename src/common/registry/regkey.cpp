/*
 * RegKey reads and writes the values and subkeys of one registry key that may exist in up to two
 * hives under its root. Each public method takes the registry mutex and refreshes the hives, then
 * calls found(), which locates the key in each hive and puts the winning copy first. Value reads
 * and all value writes use only the winner. Subkey names merge both copies. The lookups are cached
 * and reused until the registry's generation changes, so found() and readValueLocked must run with
 * the mutex held.
 */
#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/registry/hivevalueparser.h"
#include "common/registry/namefold.h"
#include "common/registry/registry.h"
#include "common/registry/registryimpl.h"
#include "common/registry/regkeypath.h"

namespace tw {
namespace {

// Builds an error heading from a prefix and a quoted name, e.g. quoted("Invalid data type for ",
// "Path") gives "Invalid data type for 'Path'".
std::string quoted(std::string_view format, std::string_view name)
{
    return std::string(format) + "'" + std::string(name) + "'";
}

std::vector<std::string> namesOf(const std::vector<std::unique_ptr<HiveKey>>& keys)
{
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const auto& key : keys)
        names.push_back(toUtf8(key->name));
    return names;
}

// The subkeys of two keys merged in order; on a name both hold, the first's wins.
std::vector<std::string> mergedNames(const HiveKey& first, const HiveKey& second)
{
    std::vector<std::string> names;
    names.reserve(first.subkeys.size() + second.subkeys.size());
    size_t i = 0;
    size_t j = 0;
    while (i < first.subkeys.size() || j < second.subkeys.size()) {
        if (j >= second.subkeys.size()
            || (i < first.subkeys.size() && first.subkeys[i]->fold <= second.subkeys[j]->fold)) {
            // Equal folds: the second's entry is skipped so the name appears once.
            if (j < second.subkeys.size() && first.subkeys[i]->fold == second.subkeys[j]->fold)
                ++j;
            names.push_back(toUtf8(first.subkeys[i++]->name));
        } else {
            names.push_back(toUtf8(second.subkeys[j++]->name));
        }
    }
    return names;
}

// Encodes text as UTF-16 code units laid out as bytes, the form readString decodes.
std::vector<uint8_t> textData(std::string_view text)
{
    std::vector<uint8_t> data;
    appendUnitsAsBytes(data, toUtf16(text));
    return data;
}

} // namespace

// The keys behind a RegKey, the winning one first.
struct RegKey::Found {
    // Only the first count entries are filled.
    Registry::Impl::Located at[2];
    int count = 0;
    const Registry::Impl::Located& winner() const { return at[0]; }
};

RegKey::Found RegKey::found() const
{
    auto& impl = *m_registry->m_impl;
    RegistryHive* hives[2];
    const int count = impl.hivesOf(m_root, hives);
    // The hives are fetched on every call, but the key search runs again only when the registry's
    // generation has moved since the last search.
    if (m_foundGeneration != impl.generation) {
        for (int i = 0; i < 2; ++i)
            m_foundKeys[i] = i < count ? Registry::Impl::find(*hives[i], m_root, m_folds) : nullptr;
        m_foundGeneration = impl.generation;
    }
    Found result;
    for (int i = 0; i < count; ++i)
        if (m_foundKeys[i])
            result.at[result.count++] = {hives[i], static_cast<HiveKey*>(m_foundKeys[i])};
    return result;
}

std::string RegKey::fullName() const
{
    std::string name;
    // Example: LocalMachine with path "Software\\X" gives "HKEY_LOCAL_MACHINE\\Software\\X".
    switch (m_root) {
    case RegRoot::CurrentUser: name = "HKEY_CURRENT_USER"; break;
    case RegRoot::LocalMachine: name = "HKEY_LOCAL_MACHINE"; break;
    case RegRoot::ClassesRoot: name = "HKEY_CLASSES_ROOT"; break;
    }
    if (!m_path.empty())
        name += "\\" + m_path;
    return name;
}

uint32_t RegKey::subkeyCount() const
{
    // Counts the merged list, so a name held by both hives counts once.
    return static_cast<uint32_t>(subkeyNames().size());
}

uint32_t RegKey::valueCount() const
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForRead();
    // Only the winner's values are counted; values held only in the other hive are not seen.
    const auto located = found().winner();
    return located.key ? static_cast<uint32_t>(located.key->values.size()) : 0;
}

std::vector<std::string> RegKey::subkeyNames() const
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForRead();
    const Found keys = found();
    if (keys.count == 0)
        return {};
    if (keys.count == 1)
        return namesOf(keys.at[0].key->subkeys);
    return mergedNames(*keys.at[0].key, *keys.at[1].key);
}

std::vector<std::string> RegKey::valueNames() const
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForRead();
    const auto located = found().winner();
    std::vector<std::string> names;
    if (!located.key)
        return names;
    names.reserve(located.key->values.size());
    for (const HiveValue& value : located.key->values)
        names.push_back(toUtf8(value.name));
    return names;
}

std::optional<RegValue> RegKey::readValueLocked(std::string_view name) const
{
    auto& impl = *m_registry->m_impl;
    impl.refreshForRead();
    const auto located = found().winner();
    if (!located.key)
        return std::nullopt;
    // The name is folded before lookup, so it matches however its case was written.
    const HiveValue* value = located.key->findValue(foldName(toUtf16(name)));
    if (!value)
        return std::nullopt;
    return RegValue{value->type, value->data};
}

bool RegKey::isLink() const
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForRead();
    const auto located = found().winner();
    return located.key && located.key->isLink;
}

bool RegKey::hasValue(std::string_view name) const
{
    return valueType(name).has_value();
}

std::optional<uint32_t> RegKey::valueType(std::string_view name) const
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForRead();
    const auto located = found().winner();
    if (!located.key)
        return std::nullopt;
    const HiveValue* value = located.key->findValue(foldName(toUtf16(name)));
    return value ? std::optional<uint32_t>(value->type) : std::nullopt;
}

std::optional<RegValue> RegKey::readValue(std::string_view name) const
{
    std::lock_guard lock(m_registry->m_impl->mutex);
    return readValueLocked(name);
}

std::string RegKey::readString(std::string_view name) const
{
    std::optional<RegValue> value;
    {
        // The lock covers only the lookup; decoding and throwing happen after it is released.
        std::lock_guard lock(m_registry->m_impl->mutex);
        value = readValueLocked(name);
    }
    // A missing value and a value with no data both yield an empty string rather than an error.
    if (!value || value->data.empty())
        return {};
    if (value->type != RegType::Sz && value->type != RegType::ExpandSz)
        throw PlatformError(quoted("Invalid data type for ", name),
            "The value is of type " + std::to_string(value->type) + ", not text.");
    std::u16string units;
    units.reserve(value->data.size() / 2);
    // Decodes little-endian byte pairs, stops at the first zero unit and drops an odd trailing
    // byte; bytes 41 00 42 00 00 00 give "AB".
    for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
        if (unit == 0)
            break;
        units += unit;
    }
    return toUtf8(units);
}

uint32_t RegKey::readInteger(std::string_view name) const
{
    std::optional<RegValue> value;
    {
        std::lock_guard lock(m_registry->m_impl->mutex);
        value = readValueLocked(name);
    }
    // Unlike readString, a missing value is an error here.
    if (!value)
        throw PlatformError(quoted("Failed to get data for ", name), "The value does not exist in " + fullName() + ".");
    if (value->type != RegType::Dword)
        throw PlatformError(quoted("Invalid data type for ", name),
            "The value is of type " + std::to_string(value->type) + ", not a 32-bit integer.");
    if (value->data.size() != 4)
        throw PlatformError(quoted("Failed to get data for ", name),
            "The value holds " + std::to_string(value->data.size()) + " bytes instead of 4.");
    // The top byte is widened before the 24-bit shift so it cannot overflow int; bytes 01 00 00 80
    // give 0x80000001.
    return value->data[0] | (value->data[1] << 8) | (value->data[2] << 16)
        | (static_cast<uint32_t>(value->data[3]) << 24);
}

void RegKey::write(std::string_view name, uint32_t type, std::vector<uint8_t> data)
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    // Access is checked before the hives are refreshed for writing.
    if (m_access != RegAccess::Write)
        throw PlatformError(quoted("Failed to set data for ", name), "The key " + fullName() + " was opened for reading.");
    impl.refreshForWrite();
    // A write always lands in the winning hive, the one reads see first.
    const auto target = found().winner();
    if (!target.key)
        throw PlatformError(quoted("Failed to set data for ", name), "The key " + fullName() + " does not exist.");
    std::string reason;
    // change runs the edit with an undo record for that hive; a false result comes back with its
    // reason, which is thrown.
    const bool stored = impl.change(*target.hive, [&](HiveUndo& undo) {
        setHiveValue(*target.key, toUtf16(name), type, std::move(data), Registry::Impl::now(), undo);
        return true;
    }, reason);
    if (!stored)
        throw PlatformError(quoted("Failed to set data for ", name), reason);
}

void RegKey::writeString(std::string_view name, std::string_view text)
{
    write(name, RegType::Sz, textData(text));
}

void RegKey::writeExpandString(std::string_view name, std::string_view text)
{
    write(name, RegType::ExpandSz, textData(text));
}

void RegKey::writeInteger(std::string_view name, uint32_t value)
{
    // Little-endian bytes, the layout readInteger expects.
    write(name, RegType::Dword, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

void RegKey::writeValue(std::string_view name, const RegValue& value)
{
    // value.data is copied here because write takes its data by value.
    write(name, value.type, value.data);
}

bool RegKey::deleteValue(std::string_view name)
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    // Unlike write, a key opened for reading gives false instead of throwing; so do a missing key
    // and a missing value.
    if (m_access != RegAccess::Write)
        return false;
    impl.refreshForWrite();
    const auto target = found().winner();
    if (!target.key)
        return false;
    const std::u16string fold = foldName(toUtf16(name));
    // Checked first so that change is never started for a value that is absent.
    if (!target.key->findValue(fold))
        return false;
    std::string reason;
    return impl.change(*target.hive, [&](HiveUndo& undo) {
        return deleteHiveValue(*target.key, fold, Registry::Impl::now(), undo);
    }, reason);
}

bool RegKey::deleteSubkey(std::string_view name)
{
    auto& impl = *m_registry->m_impl;
    std::lock_guard lock(impl.mutex);
    impl.refreshForWrite();
    // The name is parsed as a relative path and may hold several components; an unparsable or
    // empty path gives false.
    const auto sub = parseRegKeyPath(name);
    if (!sub || sub->folds.empty())
        return false;
    std::vector<std::u16string> folds = m_folds;
    // The full path is this key's folds followed by the subkey's; deleteKey works from the root
    // with it.
    folds.insert(folds.end(), sub->folds.begin(), sub->folds.end());
    return impl.deleteKey(m_root, folds);
}

} // namespace tw
