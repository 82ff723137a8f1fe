#pragma once
#include <string>

#include "engine/assets/ImportedModel.h"
#include "engine/assets/ModelData.h"

namespace Lumek {

// Turns validated model data into a scene template:
// - one object per node, with its name and local translation, rotation and
//   scale; a model with exactly one root node has that node's object as the
//   template root, otherwise a new root named `assetName` holds the roots;
// - a node with a mesh draws it with a MeshRenderer, or with a
//   SkinnedMeshRenderer when it also has a skin (bones: the skin's joints,
//   bind poses: its inverse bind matrices, root bone: the skin's skeleton
//   node, else the nearest node above or at every joint);
// - one Material per model material, shared by every renderer that uses it:
//   the shader it names, _Color from the base colour and then its named
//   colours, the main texture decoded once per picture;
// - a node marked as carrying an animation player gets an Animation holding
//   every clip of the model (the first one current);
// - one AnimationClip per model animation, named after it, each channel
//   bound by the name of the node it animates.
// Throws FormatException naming `assetName` for a hierarchy deeper than 512
// levels, for a picture that is no PNG or JPEG the decoder reads (with the
// decoder's reason, such as a size limit) or for data the engine cannot use.
class ModelImporter {
public:
    static ImportedModel Import(const ModelData& model, const std::string& assetName);
};

}  // namespace Lumek
