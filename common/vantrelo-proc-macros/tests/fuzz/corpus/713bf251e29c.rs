/// outer
