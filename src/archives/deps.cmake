veldane_uses(resultgrid assets)
