veldane_uses(archives routetools)
