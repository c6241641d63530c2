struct union { union: union }
