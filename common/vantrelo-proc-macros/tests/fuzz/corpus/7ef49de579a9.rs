enum union { union }
