veldane_uses(archives assets resultgrid routetools)
