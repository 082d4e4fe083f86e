veldane_uses(archives)
