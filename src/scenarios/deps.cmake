veldane_uses(resultgrid routetools)
