veldane_uses(textures)
