/*
 * Backs one prefix's registry with two hives, system.reg as machine and user.reg as user, loaded
 * when Impl is constructed. Every public call takes Impl's mutex, checks the files on disk for
 * outside changes, parses the key path into case-folded names and looks the key up in the hives
 * behind its root. Changes go through change(), which checks whether the hive refuses them,
 * records an undo log, saves, and reverts the in-memory tree when the edit or the save fails. The
 * generation counter goes up on every reload and change; RegKey compares it with the generation
 * its cached lookup was made in. deleteEntries does the same with one undo log and one save per
 * hive for a whole batch.
 */
#include "common/registry/registry.h"

#include <map>

#include "common/base/text.h"
#include "common/registry/hiveparser.h"
#include "common/registry/namefold.h"
#include "common/registry/registryimpl.h"
#include "common/registry/regkeypath.h"
#include "common/registry/wineserver.h"

namespace tw {
namespace {

constexpr uint64_t TicksFrom1601To1970 = 116444736000000000ULL;
const std::u16string SoftwareFold = u"software";
const std::u16string ClassesFold = u"classes";

} // namespace

Registry::Impl::Impl(const std::filesystem::path& prefixFolder, const RegistryOptions& options)
    : prefix(prefixFolder)
    , serverTmpFolder(options.serverTmpFolder)
    , machine(prefixFolder / "system.reg", "REGISTRY\\\\Machine")
    , user(prefixFolder / "user.reg", "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000")
{
    machine.load();
    user.load();
    // Starting the clock here means a read within the first second trusts the hives just loaded.
    lastReadCheck = std::chrono::steady_clock::now();
}

void Registry::Impl::refreshForRead()
{
    // Reads check the files at most once a second; writes call refreshForWrite directly, so they
    // always see the current files.
    if (std::chrono::steady_clock::now() - lastReadCheck >= std::chrono::seconds(1))
        refreshForWrite();
}

void Registry::Impl::refreshForWrite()
{
    lastReadCheck = std::chrono::steady_clock::now();
    // Both calls run on their own lines so that a reload of machine cannot short-circuit the check
    // of user.
    const bool machineReloaded = machine.reloadIfChanged();
    const bool userReloaded = user.reloadIfChanged();
    if (machineReloaded || userReloaded)
        ++generation;
}

std::vector<RegistryHive*> Registry::Impl::hivesOf(RegRoot root)
{
    RegistryHive* hives[2];
    const int count = hivesOf(root, hives);
    return std::vector<RegistryHive*>(hives, hives + count);
}

// For ClassesRoot the user hive comes first, so winner() prefers the user's key, and last, the
// machine hive, is where createKey puts new keys.
int Registry::Impl::hivesOf(RegRoot root, RegistryHive* hives[2])
{
    switch (root) {
    case RegRoot::LocalMachine:
        hives[0] = &machine;
        return 1;
    case RegRoot::CurrentUser:
        hives[0] = &user;
        return 1;
    case RegRoot::ClassesRoot:
        hives[0] = &user;
        hives[1] = &machine;
        return 2;
    }
    return 0;
}

HiveKey* Registry::Impl::find(RegistryHive& hive, RegRoot root, const std::vector<std::u16string>& folds)
{
    HiveKey* key = &hive.tree().root();
    // The classes view lives under Software\Classes of each hive; a hive without it yields null.
    if (root == RegRoot::ClassesRoot) {
        key = key->findSubkey(SoftwareFold);
        key = key ? key->findSubkey(ClassesFold) : nullptr;
    }
    for (size_t i = 0; key && i < folds.size(); ++i)
        key = key->findSubkey(folds[i]);
    return key;
}

std::vector<Registry::Impl::Located> Registry::Impl::locate(RegRoot root, const std::vector<std::u16string>& folds)
{
    std::vector<Located> found;
    for (RegistryHive* hive : hivesOf(root))
        if (HiveKey* key = find(*hive, root, folds))
            found.push_back({hive, key});
    return found;
}

// The key of the first hive in hivesOf order that holds it; a Located with a null key when none
// does.
Registry::Impl::Located Registry::Impl::winner(RegRoot root, const std::vector<std::u16string>& folds)
{
    for (RegistryHive* hive : hivesOf(root))
        if (HiveKey* key = find(*hive, root, folds))
            return {hive, key};
    return {};
}

std::string Registry::Impl::refusal(RegistryHive& hive) const
{
    if (!hive.loadProblem().empty())
        return hive.loadProblem();
    // Searched on each call, so a server that starts after the registry was opened is still
    // noticed.
    if (const auto lock = findRunningWineServer(prefix, serverTmpFolder))
        return "A Wine server is running for the prefix " + prefix.string() + " (it holds " + lock->string()
            + "); it would overwrite changes to the registry with its own copy. Close the Windows programs of this "
              "prefix and try again.";
    return {};
}

bool Registry::Impl::change(RegistryHive& hive, const std::function<bool(HiveUndo&)>& edit, std::string& reason)
{
    reason = refusal(hive);
    if (!reason.empty())
        return false;
    HiveUndo undo;
    // When the edit itself reports false, save is not called.
    const bool changed = edit(undo) && hive.save(reason);
    // Reverting keeps the tree in memory equal to the file when the edit or the save did not go
    // through.
    if (!changed)
        undo.revert();
    // Raised even on failure, since the tree may have changed and been reverted, so open keys find
    // their nodes again.
    ++generation;
    return changed;
}

// Windows file-time ticks, 100 ns since 1601: the Unix epoch gives 116444736000000000, one second
// later adds 10000000.
uint64_t Registry::Impl::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    return static_cast<uint64_t>(ticks) + TicksFrom1601To1970;
}

bool Registry::Impl::deleteKey(RegRoot root, const std::vector<std::u16string>& folds)
{
    // The root itself (no names) is never deleted.
    if (folds.empty())
        return false;
    const std::vector<Located> holders = locate(root, folds);
    if (holders.empty())
        return false;
    // In the merged view the key goes from every hive that holds it, or it would
    // still be there; nothing is deleted unless every one of them may change.
    for (const Located& holder : holders)
        if (!refusal(*holder.hive).empty())
            return false;
    const std::vector<std::u16string> parentFolds(folds.begin(), folds.end() - 1);
    bool deleted = true;
    for (const Located& holder : holders) {
        HiveKey* parent = find(*holder.hive, root, parentFolds);
        std::string reason;
        // change() is called before "&& deleted", so a failure in one hive does not stop the
        // attempt in the next; a missing parent skips change() and counts as a failure.
        deleted = parent && change(*holder.hive, [&](HiveUndo& undo) {
            return deleteHiveSubkey(*parent, folds.back(), now(), undo);
        }, reason) && deleted;
    }
    return deleted;
}

Registry::Registry(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Registry::~Registry() = default;

std::unique_ptr<Registry> Registry::open(const std::filesystem::path& prefixFolder)
{
    return open(prefixFolder, RegistryOptions{});
}

std::unique_ptr<Registry> Registry::open(const std::filesystem::path& prefixFolder, const RegistryOptions& options)
{
    return std::unique_ptr<Registry>(new Registry(std::make_unique<Impl>(prefixFolder, options)));
}

std::optional<RegKey> Registry::openKey(RegRoot root, std::string_view path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForRead();
    auto parsed = parseRegKeyPath(path);
    if (!parsed)
        return std::nullopt;
    // An empty path is the root itself, which always exists.
    if (!parsed->folds.empty() && !m_impl->winner(root, parsed->folds).key)
        return std::nullopt;
    return RegKey(this, root, std::move(parsed->text), RegAccess::Read, std::move(parsed->folds));
}

bool Registry::keyExists(RegRoot root, std::string_view path) const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForRead();
    const auto parsed = parseRegKeyPath(path);
    return parsed && (parsed->folds.empty() || m_impl->winner(root, parsed->folds).key);
}

std::optional<RegKey> Registry::createKey(RegRoot root, std::string_view path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForWrite();
    auto parsed = parseRegKeyPath(path);
    if (!parsed)
        return std::nullopt;
    const Impl::Located holder = m_impl->winner(root, parsed->folds);
    // An existing key is opened without writing anything, but only when its hive would accept
    // changes.
    if (holder.key) {
        if (!m_impl->refusal(*holder.hive).empty())
            return std::nullopt;
        return RegKey(this, root, std::move(parsed->text), RegAccess::Write, std::move(parsed->folds));
    }

    // A new key goes to the machine hive, also in the merged classes view.
    RegistryHive& target = *m_impl->hivesOf(root).back();
    std::vector<std::u16string> names = std::move(parsed->names);
    std::vector<std::u16string> folds = parsed->folds;
    if (root == RegRoot::ClassesRoot) {
        // createHiveKey starts at the hive's root, so the classes view's Software\Classes prefix
        // is added to both lists: names keep the spelling to store, folds are used for lookup.
        names.insert(names.begin(), {u"Software", u"Classes"});
        folds.insert(folds.begin(), {SoftwareFold, ClassesFold});
    }
    // The limit counts the added prefix, so a classes path may be two names shorter.
    if (folds.size() > HiveParser::MaxKeyDepth)
        return std::nullopt;
    std::string reason;
    const bool created = m_impl->change(target, [&](HiveUndo& undo) {
        // The edit itself never fails; created is false only for a refusing hive or a failed save.
        createHiveKey(target.tree().root(), names, folds, Impl::now(), undo);
        return true;
    }, reason);
    if (!created)
        return std::nullopt;
    return RegKey(this, root, std::move(parsed->text), RegAccess::Write, std::move(parsed->folds));
}

std::optional<RegKey> Registry::openKeyForWrite(RegRoot root, std::string_view path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForWrite();
    auto parsed = parseRegKeyPath(path);
    if (!parsed)
        return std::nullopt;
    const Impl::Located holder = m_impl->winner(root, parsed->folds);
    if (!holder.key || !m_impl->refusal(*holder.hive).empty())
        return std::nullopt;
    return RegKey(this, root, std::move(parsed->text), RegAccess::Write, std::move(parsed->folds));
}

bool Registry::deleteKey(RegRoot root, std::string_view path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForWrite();
    const auto parsed = parseRegKeyPath(path);
    return parsed && m_impl->deleteKey(root, parsed->folds);
}

std::string Registry::readOnlyReason(RegRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->refreshForWrite();
    // The first reason in hivesOf order is returned, for ClassesRoot the user hive's.
    for (RegistryHive* hive : m_impl->hivesOf(root)) {
        std::string reason = m_impl->refusal(*hive);
        if (!reason.empty())
            return reason;
    }
    return {};
}

std::vector<bool> Registry::deleteEntries(const std::vector<RegDeletion>& deletions, std::string* error)
{
    std::lock_guard lock(m_impl->mutex);
    Impl& impl = *m_impl;
    impl.refreshForWrite();
    std::vector<bool> results(deletions.size(), false);

    // The changes of one hive, kept until its single save.
    struct Batch {
        HiveUndo undo;
        std::vector<size_t> deletions;
    };
    std::map<RegistryHive*, Batch> batches;
    // Caches refusal() per hive, so the server search runs at most once per hive in a batch.
    std::map<RegistryHive*, bool> writable;
    const auto mayChange = [&](RegistryHive* hive) {
        const auto known = writable.find(hive);
        if (known != writable.end())
            return known->second;
        return writable[hive] = impl.refusal(*hive).empty();
    };
    // One timestamp for every change in the batch.
    const uint64_t stamp = Impl::now();

    for (size_t i = 0; i < deletions.size(); ++i) {
        const RegDeletion& deletion = deletions[i];
        const auto parsed = parseRegKeyPath(deletion.keyPath);
        // An unparsable path or the root leaves the result false.
        if (!parsed || parsed->folds.empty())
            continue;
        const std::vector<std::u16string>& folds = parsed->folds;
        if (deletion.deleteKey == DeleteKeyToo::Yes) {
            const std::vector<Impl::Located> holders = impl.locate(deletion.root, folds);
            // No holder, or any holder that refuses changes, leaves the key in place in every
            // hive.
            bool allWritable = !holders.empty();
            for (const Impl::Located& holder : holders)
                allWritable = allWritable && mayChange(holder.hive);
            if (allWritable) {
                const std::vector<std::u16string> parentFolds(folds.begin(), folds.end() - 1);
                for (const Impl::Located& holder : holders) {
                    HiveKey* parent = Impl::find(*holder.hive, deletion.root, parentFolds);
                    Batch& batch = batches[holder.hive];
                    // The index is recorded so that a failed save of this hive turns its result
                    // back to false.
                    if (parent && deleteHiveSubkey(*parent, folds.back(), stamp, batch.undo))
                        batch.deletions.push_back(i);
                }
                ++impl.generation;
            }
        }
        // When the key was just deleted from every holder, no key is found here and the result
        // stays false.
        const Impl::Located target = impl.winner(deletion.root, folds);
        if (!target.key || !mayChange(target.hive))
            continue;
        Batch& batch = batches[target.hive];
        // Value names are folded like key names, so the lookup ignores case.
        if (deleteHiveValue(*target.key, foldName(toUtf16(deletion.valueName)), stamp, batch.undo)) {
            results[i] = true;
            batch.deletions.push_back(i);
        }
    }

    // Each hive is saved once; a failure reverts every change of the batch in that hive, and error
    // keeps the reason of the last failed save.
    for (auto& [hive, batch] : batches) {
        if (batch.deletions.empty())
            continue;
        std::string reason;
        if (!hive->save(reason)) {
            batch.undo.revert();
            for (const size_t i : batch.deletions)
                results[i] = false;
            if (error)
                *error = reason;
        }
    }
    ++impl.generation;
    return results;
}

// Takes no lock; it uses only prefix and serverTmpFolder.
std::optional<std::filesystem::path> Registry::runningWineServer() const
{
    return findRunningWineServer(m_impl->prefix, m_impl->serverTmpFolder);
}

bool Registry::exportHive(RegRoot root, const std::filesystem::path& file, std::string* error) const
{
    std::lock_guard lock(m_impl->mutex);
    // LocalMachine and ClassesRoot both export the machine hive; no refresh is done first, so the
    // copy is the tree as held in memory.
    const RegistryHive& hive = root == RegRoot::CurrentUser ? m_impl->user : m_impl->machine;
    std::string reason;
    const bool saved = hive.saveCopy(file, reason);
    if (!saved && error)
        *error = reason;
    return saved;
}

} // namespace tw
