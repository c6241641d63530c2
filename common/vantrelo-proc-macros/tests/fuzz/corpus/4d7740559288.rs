struct W<T> { x: T }
