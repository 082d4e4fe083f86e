veldane_uses(resultgrid utilities)
