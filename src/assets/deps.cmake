veldane_uses(physics scenarios)
