#pragma once
// The configurable gun: a rocket launcher that copies a projectile template, a raycast gun that
// hits at once along a ray, or a continuous beam that bounces off surfaces and heats up. The
// player drives it (buttons, and the class-wide `preshold` of the on-screen rocket button), or
// its AI fires whenever an object tagged `HedefTag` is within `rangeEnemy`. Around the shot it
// keeps the rate of fire, bursts, an optional warm-up charge, ammunition with a timed reload on
// the "CooldownRoket" image, accuracy spread, recoil, shells, muzzle and hit effects, hole
// decals and an overlay crosshair. Damage leaves only as named messages: "ChangeHealth" (rays
// and beams), "Damage" (AI targets) and whatever a projectile sends.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/packages/DecalPool.h"
#include "platform/render/Material.h"
#include "platform/render/NamedEnum.h"
#include "platform/render/Texture.h"

#include <string>
#include <vector>

namespace kz {

class AudioSource;
class MeshRenderer;
class Transform;
struct RaycastHit;

enum class WeaponType : int { Projectile = 0, Raycast = 1, Beam = 2 };
enum class Auto : int { Full = 0, Semi = 1 };
enum class BulletHoleSystem : int { Tag = 0, Material = 1, Physic_Material = 2 };

inline std::span<const EnumName<WeaponType>> enumNames(WeaponType) {
    static constexpr EnumName<WeaponType> n[] = {
        {WeaponType::Projectile, "Projectile"}, {WeaponType::Raycast, "Raycast"}, {WeaponType::Beam, "Beam"}};
    return n;
}
inline std::span<const EnumName<Auto>> enumNames(Auto) {
    static constexpr EnumName<Auto> n[] = {{Auto::Full, "Full"}, {Auto::Semi, "Semi"}};
    return n;
}
inline std::span<const EnumName<BulletHoleSystem>> enumNames(BulletHoleSystem) {
    static constexpr EnumName<BulletHoleSystem> n[] = {{BulletHoleSystem::Tag, "Tag"},
                                                       {BulletHoleSystem::Material, "Material"},
                                                       {BulletHoleSystem::Physic_Material, "Physic_Material"}};
    return n;
}

class Weapon : public Component {
public:
    WeaponType type = WeaponType::Projectile;
    bool shooterAIEnabled = false;
    Auto auto_ = Auto::Full;
    bool playerWeapon = true;
    Ref<GameObject> weaponModel;
    static bool preshold;  // the on-screen rocket button is held
    Ref<GameObject> raycastStartSpot;

    float delayBeforeFire = 0;
    bool warmup = false;
    float maxWarmup = 2;
    bool multiplyForce = true;
    bool multiplyPower = false;
    float powerMultiplier = 1;
    float initialForceMultiplier = 1;
    bool allowCancel = false;

    Ref<GameObject> projectile;
    Ref<GameObject> projectileSpawnSpot;

    // The beam.
    bool reflect_ = true;
    MaterialRef reflectionMaterial;
    int maxReflections = 5;
    std::string beamTypeName = "laser_beam";
    float maxBeamHeat = 1;
    bool infiniteBeam = false;
    MaterialRef beamMaterial;
    Color beamColor{1, 0, 0, 1};
    float startBeamWidth = 0.5f;
    float endBeamWidth = 1;

    float power = 80;
    float forceMultiplier = 10;
    float beamPower = 1;
    float range = 9999;
    float rangeEnemy = 500;
    float rateOfFire = 10;
    bool infiniteAmmo = false;
    int ammoCapacity = 12;
    int shotPerRound = 1;
    bool showCurrentAmmo = true;
    bool reloadAutomatically = true;
    Ref<GameObject> textFuze;

    float accuracy = 80;
    float accuracyDropPerShot = 1;
    float accuracyRecoverRate = 0.1f;
    int burstRate = 3;
    float burstPause = 0;

    bool recoil = true;
    float recoilKickBackMin = 0.1f, recoilKickBackMax = 0.3f;
    float recoilRotationMin = 0.1f, recoilRotationMax = 0.25f;
    float recoilRecoveryRate = 0.01f;

    bool spitShells = false;
    Ref<GameObject> shell;
    float shellSpitForce = 1, shellForceRandom = 0.5f;
    float shellSpitTorqueX = 0, shellSpitTorqueY = 0, shellTorqueRandom = 1;
    Ref<GameObject> shellSpitPosition;

    bool makeMuzzleEffects = true;
    std::vector<Ref<GameObject>> muzzleEffects{Ref<GameObject>()};
    Ref<GameObject> muzzleEffectsPosition;
    bool makeHitEffects = true;
    std::vector<Ref<GameObject>> hitEffects{Ref<GameObject>()};

    bool makeBulletHoles = true;
    BulletHoleSystem bhSystem = BulletHoleSystem::Tag;
    std::vector<std::string> bulletHolePoolNames;
    std::vector<std::string> defaultBulletHolePoolNames;
    std::vector<BulletHoleGroup> bulletHoleGroups;
    std::vector<Ref<BulletHolePool>> defaultBulletHoles;
    std::vector<BulletHoleGroup> bulletHoleExceptions;

    bool showCrosshair = true;
    TextureRef crosshairTexture;
    int crosshairLength = 10, crosshairWidth = 4;
    float startingCrosshairSize = 10;

    AudioClipRef fireSound, reloadSound, dryFireSound;

    bool AI_AtesBool = false;
    bool AI_BOOL = false;
    std::string HedefTag;

    // Operations.
    void CheckForUserInput();
    void AIFire();
    void AIFiring();
    void RemoteFire() { AIFiring(); }
    void Fire();
    void Launch();
    void DryFire();
    void Reload();
    void Recoil();
    void Beam();
    void StopBeam();
    static MeshRenderer* FindMeshRenderer(GameObject& g);

    // Read-outs (tests, the HUD).
    int currentAmmo() const { return currentAmmo_; }
    float heat() const { return heat_; }
    float beamHeat() const { return beamHeat_; }
    bool coolingDown() const { return coolingDown_; }
    float currentAccuracy() const { return currentAccuracy_; }
    float currentCrosshairSize() const { return currentCrosshairSize_; }
    float actualROF() const { return actualROF_; }
    int burstCounter() const { return burstCounter_; }
    GameObject* beamObject() const { return beamGO_.get(); }
    // The cooldown of an empty launcher is running on the "CooldownRoket" image.
    bool reloading() const { return filled_; }
    std::string heatLabel() const;

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachFrame() override;
    void onOverlayDraw() override;

    static void reflect(TypeBuilder<Weapon>& t);

private:
    bool ready() const;
    bool takeRound();
    void burstPauseStep();
    void beamTrigger(bool fire);
    void startShot(bool launch);
    Routine delayed(bool launch);
    void afterShot();
    void holeDecals(const RaycastHit& hit);
    bool groupMatches(const BulletHoleGroup& g, const RaycastHit& hit) const;
    void copyHitEffects(const Vec3& point, const Vec3& normal);
    GameObject* randomMuzzleEffect();
    Transform& spot(const Ref<GameObject>& placement) const;

    float heat_ = 0;
    float beamHeat_ = 0;
    bool coolingDown_ = false;
    Ref<GameObject> beamGO_;
    bool beaming_ = false;
    float actualROF_ = 0.1f;
    float fireTimer_ = 0;
    int currentAmmo_ = 12;
    Ref<GameObject> cooldownObj_;
    bool filled_ = false;
    float currentAccuracy_ = 80;
    int burstCounter_ = 0;
    float burstTimer_ = 0;
    float currentCrosshairSize_ = 10;
    bool canFire_ = true;
    Ref<AudioSource> audioSource_;
    Ref<AudioSource> ownSource_;  // the source every sound but the launch plays on
};

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::WeaponType);
KZ_NAMED_ENUM_FIELD(kz::Auto);
KZ_NAMED_ENUM_FIELD(kz::BulletHoleSystem);
