// The ship's draw: one subset per material, the material sent before each.
#include "render/model_draw.h"

#include "render/effects.h"
#include "render/model.h"

// Expects loadModel to have filled model, and the matrices and light to be set before the call;
// only the material values are sent here.
void drawModel() {
    if (FAILED(modelEffect->SetTechnique("PerPixelDirectionalLighting"))) {
        return;
    }
    UINT passes = 0;
    if (FAILED(modelEffect->Begin(&passes, 0))) {
        return;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(modelEffect->BeginPass(pass))) {
            // Leaves the loop without EndPass, as no pass is open, but still reaches End to match
            // Begin.
            break;
        }
        // The index j picks both the material and the mesh subset, so materials must keep the
        // order of the loaded file.
        for (std::size_t j = 0; j < model.materials.size(); ++j) {
            const D3DMATERIAL9& material = model.materials[j];
            modelEffect->SetValue("material.ambient", &material.Ambient, sizeof material.Ambient);
            modelEffect->SetValue("material.diffuse", &material.Diffuse, sizeof material.Diffuse);
            modelEffect->SetValue("material.emissive", &material.Emissive,
                                  sizeof material.Emissive);
            modelEffect->SetValue("material.specular", &material.Specular,
                                  sizeof material.Specular);
            modelEffect->SetFloat("material.shininess", material.Power);
            // Values changed inside an open pass reach the device only through CommitChanges;
            // without it the subset would draw with earlier material values.
            modelEffect->CommitChanges();
            model.mesh->DrawSubset(static_cast<DWORD>(j));
        }
        modelEffect->EndPass();
    }
    modelEffect->End();
}
