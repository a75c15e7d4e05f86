// A minimal LV2 plug-in with one patch:writable float property, "value", that announces 7.5 in a
// patch:Set on its control output in every block (and outputs silence). Used to see whether a host
// takes a property's value from the plug-in.
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <stdlib.h>
#include <string.h>

// Also the stem of the property's URI: the compiler joins the literals to
// "urn:morvel:lv2-property-probe#value".
#define PROBE_URI "urn:morvel:lv2-property-probe"

// The two port pointers refer to the host's buffers and are not owned; the forge and the mapped
// ids are set once in instantiate().
typedef struct
{
    LV2_Atom_Sequence* control_out;
    float* audio_out;
    LV2_Atom_Forge forge;
    LV2_URID value, patch_set, patch_property, patch_value;
} Probe;

// Fails with NULL when the host offers no URID map, because neither the ids nor the forge can be
// set up without it.
static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    LV2_URID_Map* map = NULL;
    for (int i = 0; features[i] != NULL; ++i)
        if (strcmp (features[i]->URI, LV2_URID__map) == 0)
            map = features[i]->data;
    if (map == NULL)
        return NULL;
    // Zeroed memory keeps both port pointers NULL until the host connects them.
    Probe* probe = calloc (1, sizeof (Probe));
    if (probe == NULL)
        return NULL;
    // Mapped here and kept, so that run() does no string lookups on the audio thread.
    probe->value = map->map (map->handle, PROBE_URI "#value");
    probe->patch_set = map->map (map->handle, LV2_PATCH__Set);
    probe->patch_property = map->map (map->handle, LV2_PATCH__property);
    probe->patch_value = map->map (map->handle, LV2_PATCH__value);
    lv2_atom_forge_init (&probe->forge, map);
    return probe;
}

static void connect_port (LV2_Handle handle, uint32_t port, void* data)
{
    Probe* probe = handle;
    if (port == 1)
        probe->control_out = data;
    else if (port == 2)
        probe->audio_out = data;
}

// Both ports must be connected before this is called, as neither pointer is checked.
static void run (LV2_Handle handle, uint32_t frames)
{
    Probe* probe = handle;
    memset (probe->audio_out, 0, frames * sizeof (float));
    // On entry the host has put the output buffer's capacity in atom.size. It must be read before
    // the sequence head is written, which overwrites that field, and again in every block.
    lv2_atom_forge_set_buffer (&probe->forge, (uint8_t*) probe->control_out, probe->control_out->atom.size);
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head (&probe->forge, &sequence, 0);
    // Time 0 puts the event on the block's first frame.
    lv2_atom_forge_frame_time (&probe->forge, 0);
    lv2_atom_forge_object (&probe->forge, &object, 0, probe->patch_set);
    lv2_atom_forge_key (&probe->forge, probe->patch_property);
    lv2_atom_forge_urid (&probe->forge, probe->value);
    lv2_atom_forge_key (&probe->forge, probe->patch_value);
    lv2_atom_forge_float (&probe->forge, 7.5f);
    // Frames form a stack in the forge, so the inner object is closed before the sequence around
    // it.
    lv2_atom_forge_pop (&probe->forge, &object);
    lv2_atom_forge_pop (&probe->forge, &sequence);
}

static void cleanup (LV2_Handle handle)
{
    free (handle);
}

// The NULL entries are activate, deactivate and extension_data, which a host may find absent.
static const LV2_Descriptor descriptor = {PROBE_URI, instantiate, connect_port, NULL,
                                          run,       NULL,        cleanup,      NULL};

// Hosts count up from 0 until they get NULL, so this library offers one plug-in.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : NULL;
}
