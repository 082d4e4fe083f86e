veldane_uses(resultgrid)
