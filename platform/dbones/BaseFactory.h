#pragma once
// What every factory does: keeps skeleton data and texture atlases by name and builds
// armatures from them. How displays are made is the kind of factory's business.
//
// Registration under a name already taken replaces the earlier entry. Skeleton data is
// shared with the armatures built from it, so removing it does not pull it from under
// them; an atlas is owned by the factory.

#include <memory>
#include <vector>

#include "Classes/DBonesHash.h"
#include "Classes/StringFindKey.h"
#include "platform/engine/Ref.h"

namespace dbones {

class Armature;
class ITextureAtlas;
class Object;
class Slot;
struct ArmatureData;
struct SkeletonData;

class BaseFactory : public engine::Ref {
public:
    ~BaseFactory() override;

    void addSkeletonData(std::shared_ptr<SkeletonData> data, const StringFindKey& name);
    SkeletonData* getSkeletonData(const StringFindKey& name) const;
    std::shared_ptr<SkeletonData> sharedSkeletonData(const StringFindKey& name) const;
    void removeSkeletonData(const StringFindKey& name);

    // Takes the atlas over.
    void addTextureAtlas(ITextureAtlas* atlas, const StringFindKey& name);
    ITextureAtlas* getTextureAtlas(const StringFindKey& name) const;
    void removeTextureAtlas(const StringFindKey& name);

    // The armature of that name from the skeleton registered under skeletonName, with the
    // animations of the armature named animationName (its own for the empty key), the
    // atlas registered under atlasName (the skeleton's name for the empty key) and the
    // skin skinName (the first for the empty key). Null when the skeleton name is empty or
    // not registered, or the skeleton has no such armature. Autoreleased.
    Armature* buildArmature(const StringFindKey& armatureName, const StringFindKey& animationName = StringFindKey(),
                            const StringFindKey& skeletonName = StringFindKey(),
                            const StringFindKey& atlasName = StringFindKey(),
                            const StringFindKey& skinName = StringFindKey());

    // A display of one sub-texture: from the atlas of that name, or the first that has
    // it for the empty key. A NaN pivot takes the one the skeleton data recorded.
    Object* getTextureDisplay(const StringFindKey& textureName, const StringFindKey& atlasName, float pivotX,
                              float pivotY);

protected:
    BaseFactory() = default;
    virtual Slot* generateSlot() = 0;
    // Null when the atlas cannot show the texture.
    virtual Object* generateDisplay(ITextureAtlas* atlas, const StringFindKey& textureName, float pivotX,
                                    float pivotY) = 0;

private:
    Armature* build(const std::shared_ptr<SkeletonData>& skeleton, const ArmatureData* data,
                    const ArmatureData* animations, const StringFindKey& skeletonName, const StringFindKey& atlasName,
                    const StringFindKey& skinName);

    Hash<StringFindKey, std::shared_ptr<SkeletonData>, StringFindHashFunctor> m_skeletons;
    Hash<StringFindKey, ITextureAtlas*, StringFindHashFunctor> m_atlases;
    // Armatures being built, so a skeleton that nests an armature in itself stops.
    std::vector<const ArmatureData*> m_building;
};

}  // namespace dbones
