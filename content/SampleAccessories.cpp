/*
 * Turns one table of accessories into a set of named files. Files walks All, writes a descriptor
 * for each accessory and a picture for its part and each of its objects, and gathers the mesh
 * names on the way. Only then does it build the archives, one per distinct mesh, with MeshGlb
 * mapping a name to the geometry. Ids name descriptors and pictures and so must be unique across
 * parts and objects, whereas a mesh name may be shared.
 */
#include "SampleAccessories.h"

#include <set>

#include <nlohmann/json.hpp>

#include "ArchiveBuilder.h"
#include "BoneAccessories.h"
#include "Garments.h"
#include "SamplePictures.h"
#include "engine/core/Exceptions.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/PngEncoder.h"

namespace Lumek::Content {

namespace {

// The ordered JSON type writes the keys in the order listed here. Neither the picture function nor
// the JPEG choice is written out.
nlohmann::ordered_json PartJson(const SampleAccessories::Part& part) {
    return {{"id", part.id}, {"attach", part.attach}, {"type", part.type}, {"mesh", part.mesh}};
}

void AddPicture(FileSet& files, const SampleAccessories::Part& part) {
    const Image picture = part.picture();
    // JPEG stores no alpha channel, so a picture that relies on transparency has to stay PNG.
    if (part.jpeg) {
        files[part.id + ".jpg"] = EncodeJpeg(picture, 92);
    } else {
        files[part.id + ".png"] = PngEncoder().Encode(picture);
    }
}

}  // namespace

const std::vector<SampleAccessories::Accessory>& SampleAccessories::All() {
    using P = SamplePictures;
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // second brace group of each entry holds its extra objects. A new mesh name here also needs a
    // branch in MeshGlb, or Files throws.
    static const std::vector<Accessory> accessories = {
        {{"hair_short", "head", TypeHead, "hair_short", P::HairShort}, {}},
        {{"hair_bun", "head", TypeHead, "hair_bun", P::HairBun}, {}},
        {{"helmet", "head", TypeHeadSpecial, "helmet", P::Helmet}, {}},
        // Two shirts share one mesh and differ in their pictures.
        {{"shirt_tee", "skin", TypeBody, "shirt_tee", P::ShirtTee}, {}},
        {{"shirt_tee_red", "skin", TypeBody, "shirt_tee", P::ShirtTeeRed}, {}},
        {{"hoodie", "skin", TypeBody, "hoodie", P::Hoodie}, {}},
        {{"suit", "skin", TypeSuit, "suit", P::Suit}, {{"suit_backpack", "chest", TypeSuit, "backpack", P::Backpack}}},
        {{"glasses_round", "head", TypeGlass, "glasses_round", P::GlassesRound}, {}},
        {{"glasses_star", "head", TypeGlass, "glasses_star", P::GlassesStar, true}, {}},
    };
    return accessories;
}

std::string SampleAccessories::Descriptor(const Accessory& accessory) {
    nlohmann::ordered_json document = PartJson(accessory.part);
    // Made an array explicitly, because a default JSON value is null: an accessory without objects
    // then gets [] here.
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const Part& object : accessory.objects) {
        objects.push_back(PartJson(object));
    }
    document["objects"] = objects;
    return document.dump(2) + "\n";
}

// Meshes of parts attached to a bone come from BoneAccessories, those of parts attached to "skin"
// from Garments. The geometry is built anew on each call.
std::vector<std::uint8_t> SampleAccessories::MeshGlb(const std::string& mesh) {
    if (mesh == "hair_short") return BoneAccessories::Glb(mesh, BoneAccessories::HairShort(), false);
    if (mesh == "hair_bun") return BoneAccessories::Glb(mesh, BoneAccessories::HairBun(), false);
    if (mesh == "helmet") return BoneAccessories::Glb(mesh, BoneAccessories::Helmet(), false);
    if (mesh == "glasses_round") return BoneAccessories::Glb(mesh, BoneAccessories::GlassesRound(), true);
    if (mesh == "glasses_star") return BoneAccessories::Glb(mesh, BoneAccessories::GlassesStar(), true);
    if (mesh == "backpack") return BoneAccessories::Glb(mesh, BoneAccessories::Backpack(), false);
    if (mesh == "shirt_tee") return Garments::Glb(mesh, Garments::Tee());
    if (mesh == "hoodie") return Garments::Glb(mesh, Garments::Hoodie());
    if (mesh == "suit") return Garments::Glb(mesh, Garments::Suit());
    throw ArgumentException("The sample content has no mesh " + mesh + ".");
}

FileSet SampleAccessories::Files() {
    FileSet files;
    // A set, so a mesh used twice is archived once: the nine accessories and one extra object give
    // nine descriptors, ten pictures and nine archives.
    std::set<std::string> meshes;
    for (const Accessory& accessory : All()) {
        const std::string text = Descriptor(accessory);
        files[accessory.part.id + ".json"] = std::vector<std::uint8_t>(text.begin(), text.end());
        AddPicture(files, accessory.part);
        meshes.insert(accessory.part.mesh);
        // An object gets no descriptor of its own, since its accessory's descriptor already lists
        // it.
        for (const Part& object : accessory.objects) {
            AddPicture(files, object);
            meshes.insert(object.mesh);
        }
    }
    for (const std::string& mesh : meshes) {
        files[mesh + ".assetbundle"] = ArchiveBuilder().Add(mesh + ".glb", MeshGlb(mesh)).Finish();
    }
    return files;
}

}  // namespace Lumek::Content
