#include "plugin/host_state.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "design/design_file.h"
#include "design/plugin_state.h"
#include "design/user_control_script.h"
#include "plugin/fit_player_control_values.h"
#include "plugin/tubrix.h"
#include "platform/system/utf8_path.h"
#include "platform/system/native_path.h"

bool IsUsableSavePath(const std::string& path)
{
    // An embedded NUL is refused because a system call taking a C string would stop there and use
    // a shorter path.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (path.rfind("tubrix-resource:", 0) == 0)
        return false;
    return IsNativeAbsolutePath(path);
}

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the set; without it the string would end after the
    // backslash. Both separators are refused on every platform.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool Tubrix::SerializeState(IByteChunk& chunk) const
{
    try
    {
        PluginState state;
        {
            // Only the copy is made under the lock; the slower script parsing and JSON dump work
            // on it afterwards without holding up other users of the design.
            std::lock_guard<std::mutex> lock(designMutex);
            state.design = pluginState.design;
            state.instance = pluginState.instance;
        }

        // Values held by MIDI controllers go into the saved copy only.
        std::vector<double>& values = state.instance.playerControlValues;
        FoldHeldControllerValues(ParseUserControlScript(state.design.script), midiCC, values);
        state.design.playerControlValues = values;

        // Invalid UTF-8 in a name or the script must not cost the whole saved instance: such bytes are
        // replaced instead of failing the dump.
        const std::string text =
            PluginStateToJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

        const std::uint32_t magic = StateChunkHeader::kMagic;
        const std::int32_t version = StateChunkHeader::kVersion;
        if (chunk.Put(&magic) <= 0)
            return false;
        if (chunk.Put(&version) <= 0)
            return false;
        // PutStr has to supply the length field as well as the text, since the reader expects the
        // length at offset 8 and the text at offset 12.
        if (chunk.PutStr(text) <= 0)
            return false;
        return SerializeParams(chunk);
    }
    catch (...)
    {
        return false;
    }
}

int Tubrix::UnserializeState(const IByteChunk& chunk, int startPos)
{
    try
    {
        const std::int64_t size = chunk.Size();
        const std::int64_t start = startPos;
        if (start < 0 || start + StateChunkHeader::kSize > size)
            return -1;
        std::uint32_t magic = 0;
        std::int32_t version = 0;
        std::int32_t length = 0;
        if (chunk.Get(&magic, startPos) < 0 || magic != StateChunkHeader::kMagic)
            return -1;
        if (chunk.Get(&version, startPos + 4) < 0 || version != StateChunkHeader::kVersion)
            return -1;
        if (chunk.Get(&length, startPos + 8) < 0 || length < 1)
            return -1;
        const std::int64_t end = start + StateChunkHeader::kSize + static_cast<std::int64_t>(length);
        if (end > size)
            return -1;

        const char* text = reinterpret_cast<const char*>(chunk.GetData()) + start + StateChunkHeader::kSize;
        const nlohmann::json doc = nlohmann::json::parse(text, text + length);
        PluginState state;
        std::string error;
        if (!PluginStateFromJson(doc, state, error))
            return -1;

        const int pos = UnserializeParams(chunk, static_cast<int>(end));
        if (pos < 0)
            return -1;

        // Everything that can fail is done on the local copy, so a failure leaves the instance whole.
        FitPlayerControlValuesToScript(state.design.script, state.instance.playerControlValues);
        state.design.playerControlValues = state.instance.playerControlValues;
        // Only a state whose designs fit a design file is taken: the design can then be saved, and the
        // chunk written from this state reads back.
        if (!DesignFitsFileLimit(state.design, error))
            return -1;
        if (state.instance.hasPresetBaseline && !DesignFitsFileLimit(state.instance.presetBaseline, error))
            return -1;
        const bool ampOn = state.instance.amplifierEnabled;

        // Restored values win over values held by MIDI controllers.
        midiCC.ClearAllReceived();
        {
            std::lock_guard<std::mutex> lock(designMutex);
            // The trims reach the output with the snapshot the restore publishes, in the same block as
            // the restored engine settings.
            pluginState = std::move(state);
            // A restore plays from its first frame: the audio thread is told that this switch is not
            // the player's (told first, so it never sees the new state without the mark).
            if (amplifierEnabled.load() != ampOn)
                restoredAmplifierSwitch.store(ampOn ? kRestoredAmplifierOn : kRestoredAmplifierOff);
            amplifierEnabled.store(ampOn);
        }
        return pos;
    }
    catch (...)
    {
        return -1;
    }
}

void Tubrix::OnRestoreState()
{
    try
    {
        IPlugAPIBase::OnRestoreState();

        InstanceState instance;
        {
            std::lock_guard<std::mutex> lock(designMutex);
            instance = pluginState.instance;
        }

        // SyncInstanceState writes these members back into pluginState.instance, so they must all
        // be set before it runs, or it would overwrite the restored values with the previous ones.
        presetCollection = instance.factoryCollection ? PresetCollection::Factory : PresetCollection::User;
        currentDesignPath = instance.currentDesignPath;
        activePresetIsFactory = instance.activePresetFactory;
        activePresetPath.clear();
        // The folder follows the active preset's own origin, which may differ from the collection
        // the browser is showing.
        const std::string& folder = instance.activePresetFactory ? factoryFolder : userFolder;
        if (IsPlainFileName(instance.activePresetFilename) && !folder.empty())
            activePresetPath = Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(instance.activePresetFilename));

        ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);
        // Stays 0 when the active preset is not in the scanned list.
        presetIndex = 0;
        for (std::size_t i = 0; i < presetEntries.size(); ++i)
        {
            if (presetEntries[i].path == activePresetPath)
            {
                presetIndex = i;
                break;
            }
        }

        {
            std::lock_guard<std::mutex> lock(designMutex);
            // Without a saved baseline the restored design becomes its own, so the comparison at
            // the end finds no difference and the preset counts as unmodified.
            baselineDesign = instance.hasPresetBaseline ? instance.presetBaseline : pluginState.design;
            hasBaseline = true;
        }
        dirty = instance.presetModified;

        if (editor)
            PushStateToEditor();

        PublishDesignSnapshot(-1, -1);
        // Called directly because UpdateDirtyState syncs only if the restored flag disagrees with
        // the actual comparison.
        SyncInstanceState();
        UpdateDirtyState();
    }
    catch (...)
    {
        // Nothing may reach the host; the state read already succeeded and stays.
    }
}
